// The ARQ link and listening. A link runs through phases, each with its status digit:
// calling or being called (1), our turn (3 idle, 4 while the operator's text flows), a
// changeover either way (2), the partner's turn (4, its lines one by one), the end.
// The partner takes its turn when the operator changes over (data 1Ah or "+?") and gives
// the link back after its last line; "AG" takes it back early.
#include <utility>

#include "sim/controller.h"
#include "sim/words.h"

namespace pk232sim {

bool Controller::Linked() const {
  return phase_ != LinkPhase::None && phase_ != LinkPhase::Calling && phase_ != LinkPhase::Incoming;
}

void Controller::StartCall(int64_t now, std::string_view mode, std::string_view call) {
  const std::string who = Upper(Trim(call));
  if (Linked() || phase_ == LinkPhase::Incoming) {
    transcript_.Event(now, "call refused: the link is in use");
    return;
  }
  if (who.empty()) {
    transcript_.Event(now, "call without a call sign ignored");
    return;
  }
  mode_ = std::string(mode);
  monitorDue_ = kNever;
  partner_ = MakePartner(who, OwnCall(), Amtor(), false);
  partnerLines_.clear();
  phase_ = LinkPhase::Calling;
  sending_ = true;
  lastDataMs_ = -1;
  heldPlus_ = false;
  linkDue_ = now + config_.timing.connectMs;
  transcript_.Event(now, "calling " + who);
}

void Controller::IncomingCall(int64_t now, std::string_view call) {
  if (!hostMode_ || phase_ != LinkPhase::None || Unproto()) {
    transcript_.Event(now, "incoming call refused: not in host mode standby or listen");
    return;
  }
  const bool amtor = Amtor();
  mode_ = amtor ? "AC" : "PG";
  monitorDue_ = kNever;
  partner_ = MakePartner(call, OwnCall(), amtor, true);
  partnerLines_.clear();
  phase_ = LinkPhase::Incoming;
  sending_ = false;
  lastDataMs_ = -1;
  heldPlus_ = false;
  linkDue_ = now + config_.timing.incomingMs;
  transcript_.Event(now, "called by " + partner_->call);
}

void Controller::LinkTimer(int64_t now) {
  switch (phase_) {
    case LinkPhase::Calling:
    case LinkPhase::Incoming:
      SendFrame(now, 'P', "*** CONNECTED to " + partner_->call + "\r");
      if (phase_ == LinkPhase::Incoming) return StartPartnerTurn(now);
      phase_ = LinkPhase::OwnTurn;
      return;
    case LinkPhase::OverToPartner:
      return StartPartnerTurn(now);
    case LinkPhase::PartnerTurn:
      SendFrame(now, '0', partnerLines_.front());
      partnerLines_.pop_front();
      if (!partnerLines_.empty()) {
        linkDue_ = now + config_.timing.lineMs;
        return;
      }
      phase_ = LinkPhase::OverToUs;
      linkDue_ = now + config_.timing.overMs;
      return;
    case LinkPhase::OverToUs:
      phase_ = LinkPhase::OwnTurn;
      sending_ = true;
      return;
    case LinkPhase::Disconnecting:
      return EndLink(now, true);
    case LinkPhase::None:
    case LinkPhase::OwnTurn:
      return;
  }
}

void Controller::StartPartnerTurn(int64_t now) {
  PartnerEndOfOver(*partner_);
  const std::vector<std::string> lines = PartnerTurn(*partner_, ClockHour(clock_, now));
  partnerLines_.assign(lines.begin(), lines.end());
  phase_ = LinkPhase::PartnerTurn;
  sending_ = false;
  linkDue_ = now + config_.timing.lineMs;
}

// One byte of a data frame while not in unproto or FEC.
void Controller::LinkData(int64_t now, char b) {
  if (b == ascii::EOT) {
    if (phase_ == LinkPhase::Calling) {
      SetMode(now, Amtor() ? "AM" : "Pt");
    } else if (Linked() && phase_ != LinkPhase::Disconnecting) {
      BeginDisconnect(now);
    }
    return;
  }
  if (!Linked()) return;
  lastDataMs_ = now;
  if (std::exchange(heldPlus_, false)) {
    if (b == '?') return Changeover(now);
    PartnerHears(*partner_, "+");
  }
  if (b == '+') {
    heldPlus_ = true;
  } else if (b == ascii::SUB) {
    Changeover(now);
  } else {
    PartnerHears(*partner_, std::string_view(&b, 1));
  }
}

void Controller::Changeover(int64_t now) {
  if (phase_ != LinkPhase::OwnTurn) return;
  phase_ = LinkPhase::OverToPartner;
  linkDue_ = now + config_.timing.overMs;
  transcript_.Event(now, "over to " + partner_->call);
}

void Controller::BreakIn(int64_t now) {
  if (phase_ != LinkPhase::PartnerTurn) return;
  partnerLines_.clear();
  phase_ = LinkPhase::OverToUs;
  linkDue_ = now + config_.timing.overMs;
  transcript_.Event(now, "break-in");
}

void Controller::BeginDisconnect(int64_t now) {
  phase_ = LinkPhase::Disconnecting;
  partnerLines_.clear();
  linkDue_ = now + config_.timing.disconnectMs;
  transcript_.Event(now, "disconnecting");
}

// Back to standby in the family of the link; announce says the link stood and its end
// is reported as the controller reports it.
void Controller::EndLink(int64_t now, bool announce) {
  if (phase_ == LinkPhase::None) return;
  if (announce) SendFrame(now, 'P', "*** DISCONNECTED: " + partner_->call + "\r");
  phase_ = LinkPhase::None;
  linkDue_ = kNever;
  partner_.reset();
  partnerLines_.clear();
  heldPlus_ = false;
  sending_ = false;
  mode_ = Amtor() ? "AM" : "Pt";
}

void Controller::MonitorTimer(int64_t now) {
  if (!hostMode_ || !Listening()) return;
  SendFrame(now, '0', MonitoredLine(random_(), Amtor()));
  monitorDue_ = AfterAbout(now, config_.timing.monitorMs);
}

}  // namespace pk232sim
