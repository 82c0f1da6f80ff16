// The ARQ link and listening. A link runs through phases, each with its status digit:
// calling or being called (1), our turn (3 idle, 4 while the operator's text flows), a
// changeover either way (2), the partner's turn (4, its lines one by one), the end.
// The partner takes its turn when the operator's changeover (data 1Ah or "+?") goes on
// the air and gives the link back after its last line; "AG" takes it back early. An
// AMTOR link made with a 4-character SELCALL brings no CONNECTED message, as the
// controller gives one only for 7-character SELCALLs (CCIR 625) and for PACTOR.
#include <utility>

#include "sim/controller.h"
#include "sim/words.h"

namespace pk232sim {

bool Controller::Linked() const {
  return phase_ != LinkPhase::None && phase_ != LinkPhase::Calling && phase_ != LinkPhase::Incoming;
}

void Controller::StartCall(int64_t now, std::string_view mode, std::string_view call) {
  const std::string who = Upper(Trim(call));
  mode_ = std::string(mode);
  monitorDue_ = kNever;
  partner_ = MakePartner(who, OwnCall(), Amtor(), false);
  partnerLines_.clear();
  phase_ = LinkPhase::Calling;
  sending_ = true;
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
  heldPlus_ = false;
  linkDue_ = now + config_.timing.incomingMs;
  transcript_.Event(now, "called by " + partner_->call);
}

void Controller::LinkTimer(int64_t now) {
  switch (phase_) {
    case LinkPhase::Calling:
    case LinkPhase::Incoming:
      if (ConnectedMessage()) SendBlock(now, 'P', "*** CONNECTED to " + partner_->call + "\r");
      if (phase_ == LinkPhase::Incoming) return StartPartnerTurn(now);
      phase_ = LinkPhase::OwnTurn;
      return ScheduleAir(now);
    case LinkPhase::OverToPartner:
      return StartPartnerTurn(now);
    case LinkPhase::PartnerTurn:
      SendBlock(now, '0', partnerLines_.front());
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
      return ScheduleAir(now);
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

bool Controller::ConnectedMessage() const {
  return !Amtor() || partner_->call.size() != 4;
}

// One byte of the operator's text as the air takes it in a link: the over signals and
// EOT act when their turn on the air comes, after the text before them.
void Controller::LinkByte(int64_t now, char b, std::string& aired) {
  const bool over = b == ascii::SUB || b == ascii::EOT || (heldPlus_ && b == '?');
  if (over && !aired.empty()) {
    PutOnAir(now, aired);
    aired.clear();
  }
  if (b == ascii::EOT) return BeginDisconnect(now);
  if (std::exchange(heldPlus_, false)) {
    if (b == '?') return Changeover(now);
    aired += '+';
  }
  if (b == '+') {
    heldPlus_ = true;
  } else if (b == ascii::SUB) {
    Changeover(now);
  } else {
    aired += b;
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
  DropBacklog(now);
  phase_ = LinkPhase::Disconnecting;
  partnerLines_.clear();
  linkDue_ = now + config_.timing.disconnectMs;
  transcript_.Event(now, "disconnecting");
}

// Back to standby in the family of the link; announce says the link stood and its end
// is reported as the controller reports it.
void Controller::EndLink(int64_t now, bool announce) {
  if (phase_ == LinkPhase::None) return;
  if (announce) SendBlock(now, 'P', "*** DISCONNECTED: " + partner_->call + "\r");
  DropBacklog(now);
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
  SendBlock(now, '0', MonitoredLine(random_(), Amtor()));
  monitorDue_ = AfterAbout(now, config_.timing.monitorMs);
  syncUntil_ = now + config_.timing.monitorMs / 2;
}

}  // namespace pk232sim
