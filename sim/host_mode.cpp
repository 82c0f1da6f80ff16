// Host mode: frames in, answers out. Every command frame is answered in an 'O' frame:
// "OP" with the operating status, "TL" with the maildrop state, a query with its value,
// every other one with its mnemonic and an error byte, 00h when taken. The other blocks
// (link messages, received and echoed text, data acknowledgements) go out when they are
// formed with HPOLL OFF; with HPOLL ON they wait, and each poll "GG" takes one of them,
// or an empty answer when none waits.
#include <algorithm>
#include <array>
#include <cctype>

#include "sim/controller.h"
#include "sim/words.h"

namespace pk232sim {

namespace {
constexpr std::array<std::string_view, 7> kModes{"Pt", "AM", "PN", "AL", "PD", "FE", "PA"};

// The mode a mnemonic switches to, spelled as the status answer spells it.
std::string_view ModeOf(std::string_view upperMnemonic) {
  for (std::string_view mode : kModes) {
    if (Upper(mode) == upperMnemonic) return mode;
  }
  return {};
}

bool YesNo(std::string_view upperArg) {
  return upperArg == "Y" || upperArg == "N";
}

bool Callsign(std::string_view upper) {
  if (upper.empty() || upper.size() > 10) return false;
  bool letter = false;
  for (char c : upper) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    letter = letter || std::isalpha(static_cast<unsigned char>(c));
  }
  return letter;
}

// A SELCALL is four letters (CCIR 476) or seven (CCIR 625).
bool Selcall(std::string_view upper) {
  if (upper.size() != 4 && upper.size() != 7) return false;
  for (char c : upper) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Parameters set from host mode, with their host mnemonics.
struct HostParameter {
  std::string_view mnemonic;
  std::string_view name;
};
constexpr std::array<HostParameter, 3> kHostParameters{{
    {"ML", "MYCALL"}, {"MG", "MYSELCAL"}, {"HP", "HPOLL"}}};

const HostParameter* FindHostParameter(std::string_view upperMnemonic) {
  for (const HostParameter& p : kHostParameters) {
    if (p.mnemonic == upperMnemonic) return &p;
  }
  return nullptr;
}
}  // namespace

void Controller::HostByte(int64_t now, char b) {
  std::vector<Frame> frames;
  parser_.Feed(std::string_view(&b, 1), frames);
  for (const Frame& frame : frames) HostFrame(now, frame);
}

void Controller::HostFrame(int64_t now, const Frame& frame) {
  transcript_.FrameTaken(now, frame);
  if (frame.control == ' ') {
    HostData(now, frame);
  } else if (frame.control != 'O') {
    transcript_.Event(now, "frame ignored: control " + ControlName(frame.control));
  } else if (!frame.complete) {
    transcript_.Event(now, "command frame without ETB ignored");
  } else {
    HostCommand(now, frame.body);
  }
}

void Controller::HostCommand(int64_t now, std::string_view body) {
  if (body.size() < 2) {
    transcript_.Event(now, "command frame too short");
    return;
  }
  const std::string mnemonic(body.substr(0, 2));
  const std::string name = Upper(mnemonic);
  const std::string_view arg = body.substr(2);
  if (name == "OP") return Answer(now, StatusBody(now));
  if (name == "GG") return Poll(now);
  if (name == "TL" && arg.empty()) return Answer(now, maildropOn_ ? "TLY" : "TLN");
  if (FindHostParameter(name) != nullptr && arg.empty()) return Answer(now, QueryAnswer(name));
  const HostError error = Refusal(name, arg);
  Answer(now, mnemonic + static_cast<char>(error));
  if (error != HostError::Taken) {
    transcript_.Event(now, "command " + name + " refused");
    return;
  }
  HostAction(now, name, arg);
}

// "TC" and "WO" (WORDOUT) are taken with nothing of them modelled.
HostError Controller::Refusal(std::string_view name, std::string_view arg) const {
  const std::string value = Upper(Trim(arg));
  if (!ModeOf(name).empty() || name == "AG" || name == "TC") return HostError::Taken;
  if (name == "PG" || name == "AC") {
    if (Linked() || phase_ == LinkPhase::Calling || phase_ == LinkPhase::Incoming) {
      return HostError::NotWhileConnected;
    }
    if (value.empty()) return HostError::Bad;
    return (name == "PG" ? Callsign(value) : Selcall(value)) ? HostError::Taken
                                                             : HostError::Callsign;
  }
  if (name == "ML") return Callsign(value) ? HostError::Taken : HostError::Callsign;
  if (name == "MG") return Selcall(value) ? HostError::Taken : HostError::Callsign;
  if (name == "TL" || name == "HO" || name == "HP" || name == "WO") {
    return YesNo(value) ? HostError::Taken : HostError::Bad;
  }
  return HostError::Unknown;
}

void Controller::HostAction(int64_t now, std::string_view name, std::string_view arg) {
  const std::string value = Upper(Trim(arg));
  if (name == "TL") {
    maildropOn_ = value == "Y";
  } else if (!ModeOf(name).empty()) {
    SetMode(now, ModeOf(name));
  } else if (name == "PG" || name == "AC") {
    StartCall(now, name, value);
  } else if (name == "AG") {
    BreakIn(now);
  } else if (name == "HO" && value == "N") {
    LeaveHostMode(now);
  } else if (name == "HP") {
    SetHpoll(now, value == "Y");
  } else if (const HostParameter* p = FindHostParameter(name)) {
    parameters_[std::string(p->name)] = value;
  }
}

// An on/off parameter answers Y or N, the others their value.
std::string Controller::QueryAnswer(std::string_view name) const {
  const HostParameter& p = *FindHostParameter(name);
  const std::string& value = parameters_.at(std::string(p.name));
  if (value == "ON" || value == "OFF") return std::string(name) + (value == "ON" ? "Y" : "N");
  return std::string(name) + value;
}

void Controller::Answer(int64_t now, std::string_view body) {
  SendFrame(now, 'O', body, config_.timing.answerMs);
}

void Controller::SendBlock(int64_t now, char control, std::string_view body) {
  if (parameters_.at("HPOLL") == "OFF") return SendFrame(now, control, body);
  polled_.emplace_back(control, std::string(body));
  transcript_.Event(now, "block " + ControlName(control) + " waits for a poll");
}

void Controller::Poll(int64_t now) {
  if (polled_.empty()) return Answer(now, std::string("GG") + '\0');
  const auto [control, body] = std::move(polled_.front());
  polled_.pop_front();
  SendFrame(now, control, body, config_.timing.answerMs);
}

// HPOLL OFF sends what waited for a poll at once.
void Controller::SetHpoll(int64_t now, bool on) {
  parameters_["HPOLL"] = on ? "ON" : "OFF";
  if (on) return;
  for (const auto& [control, body] : polled_) SendFrame(now, control, body);
  polled_.clear();
}

void Controller::HostData(int64_t now, const Frame& frame) {
  TakeForAir(now, frame.body);
  if (frame.complete && config_.ackData) ++acksOwed_;
  ReleaseAcks(now);
}

void Controller::SetMode(int64_t now, std::string_view mode) {
  AbandonLink(now, Linked());
  DropBacklog(now);
  mode_ = std::string(mode);
  sending_ = Unproto();
  monitorDue_ = Listening() ? now + config_.timing.monitorMs / 2 : kNever;
  transcript_.Event(now, "mode " + mode_);
}

// The controller leaves host mode in standby; link and listening end with it.
void Controller::LeaveHostMode(int64_t now) {
  AbandonLink(now, false);
  DropBacklog(now);
  mode_ = Amtor() ? "AM" : "Pt";
  sending_ = false;
  monitorDue_ = kNever;
  hostMode_ = false;
  hostModeLeft_ = true;
  line_.clear();
  transcript_.Event(now, "host mode off");
  SendText(now, "\r\ncmd:");
}

std::string Controller::StatusBody(int64_t now) const {
  return "OP" + mode_ + ArqDigit(now) + (sending_ ? 'S' : 'R');
}

// 0 standby, 1 phasing, 2 changeover, 3 idle, 4 traffic, 5 error, 6 repeat request,
// 7 in step (sync) with a station heard.
char Controller::ArqDigit(int64_t now) const {
  if (Linked() && phase_ != LinkPhase::Disconnecting &&
      (now < std::max(fadeUntil_, repeatUntil_) || lossDue_ != kNever)) {
    return sending_ ? '6' : '5';
  }
  switch (phase_) {
    case LinkPhase::None:
      if (Listening()) return now < syncUntil_ ? '7' : '3';
      return Unproto() ? '4' : '0';
    case LinkPhase::Calling:
    case LinkPhase::Incoming:
      return '1';
    case LinkPhase::OwnTurn:
      return !backlog_.empty() ||
                     (lastAiredMs_ >= 0 && now - lastAiredMs_ < config_.timing.trafficMs)
                 ? '4'
                 : '3';
    case LinkPhase::OverToPartner:
    case LinkPhase::OverToUs:
      return '2';
    case LinkPhase::PartnerTurn:
      // A linked stand-in's operator may keep the link idle.
      return !config_.peerChannel ||
                     (lastHeardMs_ >= 0 && now - lastHeardMs_ < config_.timing.trafficMs)
                 ? '4'
                 : '3';
    case LinkPhase::Disconnecting:
      return '3';
  }
  return '0';
}

bool Controller::Amtor() const {
  return mode_ == "AM" || mode_ == "AL" || mode_ == "FE" || mode_ == "AC";
}
bool Controller::Listening() const {
  return mode_ == "PN" || mode_ == "AL";
}
bool Controller::Unproto() const {
  return mode_ == "PD" || mode_ == "FE";
}

}  // namespace pk232sim
