// Host mode: frames in, answers out. Every command frame is answered at once in an 'O'
// frame: "OP" with the operating status, "TL" with the maildrop state, every other one
// with its mnemonic and a 00h byte, as the controller confirms a command. Each data frame
// that arrives whole is acknowledged by the '_' frame "XX" LF.
#include <array>

#include "sim/controller.h"
#include "sim/words.h"

namespace pk232sim {

namespace {
constexpr std::array<std::string_view, 6> kModes{"Pt", "AM", "PN", "AL", "PD", "FE"};

// The mode a mnemonic switches to, spelled as the status answer spells it.
std::string_view ModeOf(std::string_view upperMnemonic) {
  for (std::string_view mode : kModes) {
    if (Upper(mode) == upperMnemonic) return mode;
  }
  return {};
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
  if (name == "OP") return SendFrame(now, 'O', StatusBody(now));
  if (name == "TL" && arg.empty()) return SendFrame(now, 'O', maildropOn_ ? "TLY" : "TLN");
  SendFrame(now, 'O', mnemonic + '\0');
  if (name == "TL") {
    const std::string on = Upper(arg);
    if (on == "Y" || on == "N") maildropOn_ = on == "Y";
  } else if (!ModeOf(name).empty()) {
    SetMode(now, ModeOf(name));
  } else if (name == "PG" || name == "AC") {
    StartCall(now, name, arg);
  } else if (name == "AG") {
    BreakIn(now);
  } else if (name == "HO" && Upper(arg) == "N") {
    LeaveHostMode(now);
  }
}

void Controller::HostData(int64_t now, const Frame& frame) {
  if (frame.complete && config_.ackData) SendFrame(now, '_', "XX\n");
  if (Unproto()) return UnprotoData(now, frame.body);
  for (char b : frame.body) LinkData(now, b);
}

// What is sent in unproto or FEC comes back as the controller transmits it.
void Controller::UnprotoData(int64_t now, std::string_view body) {
  const size_t end = body.find(ascii::EOT);
  const std::string_view text = body.substr(0, end);
  if (!text.empty()) SendFrame(now, '/', text);
  if (end != std::string_view::npos) SetMode(now, Amtor() ? "AM" : "Pt");
}

void Controller::SetMode(int64_t now, std::string_view mode) {
  if (phase_ != LinkPhase::None) EndLink(now, Linked());
  mode_ = std::string(mode);
  sending_ = Unproto();
  monitorDue_ = Listening() ? now + config_.timing.monitorMs / 2 : kNever;
  transcript_.Event(now, "mode " + mode_);
}

// The controller leaves host mode in standby; link and listening end with it.
void Controller::LeaveHostMode(int64_t now) {
  EndLink(now, false);
  mode_ = Amtor() ? "AM" : "Pt";
  sending_ = false;
  monitorDue_ = kNever;
  hostMode_ = false;
  line_.clear();
  transcript_.Event(now, "host mode off");
  SendText(now, "\r\ncmd:");
}

std::string Controller::StatusBody(int64_t now) const {
  return "OP" + mode_ + ArqDigit(now) + (sending_ ? 'S' : 'R');
}

char Controller::ArqDigit(int64_t now) const {
  switch (phase_) {
    case LinkPhase::None:
      if (Listening()) return '3';
      return Unproto() ? '4' : '0';
    case LinkPhase::Calling:
    case LinkPhase::Incoming:
      return '1';
    case LinkPhase::OwnTurn:
      return lastDataMs_ >= 0 && now - lastDataMs_ < config_.timing.trafficMs ? '4' : '3';
    case LinkPhase::OverToPartner:
    case LinkPhase::OverToUs:
      return '2';
    case LinkPhase::PartnerTurn:
      return '4';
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
