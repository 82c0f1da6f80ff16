// Output, faults and timers. Everything that goes out passes SendFrame or SendText, the
// one place where the faults act; the queue keeps the order even when a fault holds a
// frame back in its middle.
#include "sim/controller.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "sim/words.h"

namespace pk232sim {

namespace {
inline constexpr int kBurstDefault = 5000;
inline constexpr int64_t kPauseDefaultMs = 500;
inline constexpr size_t kBurstFrameBody = 200;
inline constexpr std::string_view kBurstLine =
    " The quick brown fox jumps over the lazy dog 0123456789\r";
inline constexpr int kNoiseDefault = 20000;
inline constexpr int64_t kFadeDefaultMs = 5000;
// Noise comes as a line brings it, about 9600 baud: answers still find their way between.
inline constexpr int64_t kNoiseStepMs = 10;
inline constexpr size_t kNoiseStepBytes = 10;
}  // namespace

Controller::Controller(SimConfig config, Transcript& transcript)
    : config_(config), transcript_(transcript), random_(config.seed) {
  clock_.secondsAtSet = config.clockSeconds;
  ResetParameters();
  format_ = StoredFormat();
  hostMode_ = config.startInHostMode;
  converse_ = config.startConverse && !hostMode_;
  heldByXoff_ = config.startXoff;
}

void Controller::Receive(int64_t now, std::string_view line) {
  Advance(now);
  transcript_.Received(now, line);
  const std::string bytes = FromLine(format_, line);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (signOnDue_ != kNever) {
      transcript_.Event(now, "restarting: " + std::to_string(bytes.size() - i) + " bytes lost");
      break;
    }
    if (FlowByte(bytes[i])) continue;
    if (hostMode_) {
      HostByte(now, bytes[i]);
    } else if (converse_) {
      ConverseByte(now, bytes[i]);
    } else {
      CommandByte(now, bytes[i]);
    }
  }
  FlushEcho(now);
}

// XON releases the output whatever the mode; XOFF holds it outside host mode only, where
// flow control is the hardware's and 13h is data, and with XFLOW OFF, where both are data
// unless XON ends a hold.
bool Controller::FlowByte(char b) {
  if (b == ascii::XON && heldByXoff_) {
    heldByXoff_ = false;
    return true;
  }
  if (hostMode_ || parameters_.at("XFLOW") == "OFF") return false;
  if (b == ascii::XOFF) heldByXoff_ = true;
  return b == ascii::XON || b == ascii::XOFF;
}

size_t Controller::InputRoom() const {
  if (!hostMode_) return config_.bufferBytes;
  return config_.bufferBytes - std::min(backlog_.size(), config_.bufferBytes);
}

bool Controller::Control(int64_t now, std::string_view line) {
  Advance(now);
  transcript_.Event(now, "control: " + std::string(Trim(line)));
  const Words w = SplitWord(line);
  const std::string word = Upper(w.first);
  bool understood = true;
  if (word == "CONNECT" && !w.rest.empty()) {
    IncomingCall(now, Upper(w.rest));
  } else if (word == "DISCONNECT" && w.rest.empty()) {
    if (Linked()) BeginDisconnect(now);
  } else {
    understood = FaultLine(now, word, w.rest);
  }
  if (!understood) transcript_.Event(now, "control line not understood, ignored");
  return understood;
}

bool Controller::FaultLine(int64_t now, std::string_view word, std::string_view arg) {
  if (word == "NORMAL") {
    faults_ = Faults{};
    garbageDue_ = burstDue_ = noiseDue_ = kNever;
  } else if (word == "SILENT" && arg.empty()) {
    faults_.silent = true;
  } else if (word == "WRONG-SIGNON" && arg.empty()) {
    faults_.wrongSignon = true;
  } else if (word == "GARBAGE" && arg.empty()) {
    faults_.garbage = true;
    ScheduleGarbage(now);
  } else if (word == "CUT" && arg.empty()) {
    faults_.cutNext = true;
  } else if (word == "PAUSE") {
    const auto ms = arg.empty() ? kPauseDefaultMs : NumberIn(arg, 1, 600000);
    if (!ms) return false;
    faults_.pauseNextMs = *ms;
  } else if (word == "NOISE") {
    const auto n = arg.empty() ? kNoiseDefault : NumberIn(arg, 1, 1000000);
    if (!n) return false;
    faults_.noiseBytes = static_cast<size_t>(*n);
    noiseDue_ = now;
  } else if (word == "FADE") {
    const auto ms = arg.empty() ? kFadeDefaultMs : NumberIn(arg, 1, 600000);
    if (!ms) return false;
    fadeUntil_ = now + *ms;
    if (Linked()) Transmit(AirKind::Fade, std::to_string(*ms));
  } else if (word == "BURST") {
    const auto n = arg.empty() ? kBurstDefault : NumberIn(arg, 1, 1000000);
    if (!n) return false;
    faults_.burstBytes = static_cast<int>(*n);
    if (hostMode_ || hostModeLeft_) burstDue_ = now;
  } else {
    return false;
  }
  return true;
}

std::string Controller::Take(int64_t now) {
  Advance(now);
  std::string out;
  while (!heldByXoff_ && !output_.empty() && output_.front().due <= now) {
    out += output_.front().bytes;
    output_.pop_front();
  }
  return out;
}

int64_t Controller::NextDue() const {
  int64_t next = std::min({signOnDue_, linkDue_, monitorDue_, garbageDue_, burstDue_, noiseDue_,
                           airDue_, lossDue_});
  if (!output_.empty() && !heldByXoff_) next = std::min(next, output_.front().due);
  return next;
}

// Timers run in the order of their due times, each with its own time, so a chain of
// events keeps its spacing however late the loop comes round.
void Controller::Advance(int64_t now) {
  struct Timer {
    int64_t Controller::*due;
    void (Controller::*run)(int64_t);
  };
  static constexpr std::array kTimers{
      Timer{&Controller::signOnDue_, &Controller::RestartDone},
      Timer{&Controller::linkDue_, &Controller::LinkTimer},
      Timer{&Controller::monitorDue_, &Controller::MonitorTimer},
      Timer{&Controller::garbageDue_, &Controller::GarbageTimer},
      Timer{&Controller::burstDue_, &Controller::BurstTimer},
      Timer{&Controller::noiseDue_, &Controller::NoiseTimer},
      Timer{&Controller::airDue_, &Controller::AirTimer},
      Timer{&Controller::lossDue_, &Controller::LossTimer},
  };
  for (;;) {
    const Timer* next = &kTimers[0];
    for (const Timer& t : kTimers) {
      if (this->*t.due < this->*next->due) next = &t;
    }
    const int64_t at = this->*next->due;
    if (at > now) return;
    this->*next->due = kNever;
    (this->*next->run)(at);
  }
}

// The line format acts here, as the controller's UART does on every byte it sends.
void Controller::Queue(int64_t due, std::string_view bytes) {
  output_.push_back({due, OnLine(format_, bytes)});
}

void Controller::SendFrame(int64_t now, char control, std::string_view body, int64_t delay) {
  if (faults_.silent) {
    transcript_.FrameSent(now, control, body, "not sent: silent");
    return;
  }
  std::string bytes = FrameBytes(control, body);
  std::string note;
  if (faults_.cutNext) {
    faults_.cutNext = false;
    bytes.resize(std::max<size_t>(2, bytes.size() / 2));
    note = "cut after " + std::to_string(bytes.size()) + " bytes";
  }
  if (delay > 0) note = "after " + std::to_string(delay) + " ms";
  if (faults_.pauseNextMs > 0) {
    const size_t half = bytes.size() / 2;
    Queue(now + delay, bytes.substr(0, half));
    Queue(now + delay + faults_.pauseNextMs, bytes.substr(half));
    note += std::string(note.empty() ? "" : ", ") + "pause " + std::to_string(faults_.pauseNextMs) +
            " ms after " + std::to_string(half) + " bytes";
    faults_.pauseNextMs = 0;
  } else {
    Queue(now + delay, bytes);
  }
  transcript_.FrameSent(now, control, body, note);
}

void Controller::SendText(int64_t now, std::string_view text) {
  if (faults_.silent) {
    transcript_.TextSent(now, text, "not sent: silent");
    return;
  }
  Queue(now, text);
  transcript_.TextSent(now, text, "");
}

void Controller::FlushEcho(int64_t now) {
  if (echo_.empty()) return;
  SendText(now, echo_);
  echo_.clear();
}

// Half to one and a half times the gap, never the same moment, so a timer that
// schedules itself again always moves on.
int64_t Controller::AfterAbout(int64_t now, int64_t gap) {
  const auto spread = static_cast<uint64_t>(gap) + 1;
  return now + std::max<int64_t>(1, gap / 2 + static_cast<int64_t>(random_() % spread));
}

void Controller::ScheduleGarbage(int64_t now) {
  garbageDue_ = AfterAbout(now, config_.timing.garbageMs);
}

// Line noise between frames: any byte but SOH and ETB, so the frames around stay whole.
std::string Controller::Noise(size_t count) {
  std::string noise(count, '\0');
  for (char& b : noise) {
    do {
      b = static_cast<char>(random_() & 0xFF);
    } while (b == ascii::SOH || b == ascii::ETB);
  }
  return noise;
}

void Controller::GarbageTimer(int64_t now) {
  if (!faults_.garbage) return;
  ScheduleGarbage(now);
  if (!hostMode_ || faults_.silent) return;
  const std::string noise = Noise(3 + random_() % 10);
  Queue(now, noise);
  transcript_.Event(now, "garbage " + QuoteBytes(noise));
}

void Controller::NoiseTimer(int64_t now) {
  const size_t count = std::min(faults_.noiseBytes, kNoiseStepBytes);
  faults_.noiseBytes -= count;
  if (faults_.noiseBytes > 0) noiseDue_ = now + kNoiseStepMs;
  if (!faults_.silent) Queue(now, Noise(count));
}

void Controller::BurstTimer(int64_t now) {
  if (!(hostMode_ || hostModeLeft_) || faults_.burstBytes <= 0) return;
  const size_t total = static_cast<size_t>(faults_.burstBytes);
  faults_.burstBytes = 0;
  transcript_.Event(now, "burst of " + std::to_string(total) + " text bytes");
  // Numbered lines: a piece lost anywhere shows.
  std::string text;
  for (int line = 1; text.size() < total; ++line) {
    char number[16];
    std::snprintf(number, sizeof number, "%06d", line);
    text += number;
    text += kBurstLine;
  }
  text.resize(total);
  // Out of host mode the program is a plain terminal: the text comes bare.
  if (!hostMode_) {
    SendText(now, text);
    return;
  }
  for (size_t at = 0; at < total; at += kBurstFrameBody) {
    SendBlock(now, '0', std::string_view(text).substr(at, kBurstFrameBody));
  }
}

}  // namespace pk232sim
