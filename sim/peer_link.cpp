// The link with a linked stand-in. Both sides run the same phases: the caller sends its
// call on the channel, the stand-in whose MYCALL (PACTOR) or MYSELCAL (AMTOR) it names
// answers from standby or listen in the same mode, and after the phasing each side
// stands, the caller holding the link. Text, changeovers, break-ins and the end travel
// as air events, each when its turn on the air comes, so the far side receives at the
// air rate of the sender. A block that fails is repeated in the next cycle; the link is
// lost after kRetryLimit failed cycles in a row, and as long after its far station went
// silent (its stand-in ended or its channel broke).
#include <utility>

#include "sim/controller.h"
#include "sim/words.h"

namespace pk232sim {

namespace {
// Cycles repeated in a row before a link is given up: AMTOR's rephasing limit of 32
// cycles (14.4 s), taken for PACTOR's 1.25 s cycle as well (40 s).
inline constexpr int kRetryLimit = 32;
}  // namespace

std::deque<AirEvent> Controller::TakeTransmitted() {
  return std::exchange(transmitted_, {});
}

void Controller::Transmit(AirKind kind, std::string arg, std::string text) {
  if (!config_.peerChannel) return;
  transmitted_.push_back({kind, Family(), OwnCall(), std::move(arg), std::move(text)});
}

char Controller::Family() const {
  return Amtor() ? 'A' : 'P';
}

bool Controller::FromFarStation(const AirEvent& event) const {
  return phase_ != LinkPhase::None && !farStation_.empty() && event.from == farStation_;
}

void Controller::Hear(int64_t now, const AirEvent& event) {
  Advance(now);
  if (event.kind == AirKind::Call) return HearCall(now, event);
  if (event.kind == AirKind::Unproto) return HearUnproto(now, event);
  if (event.kind == AirKind::Accept) return HearAccept(now, event);
  if (!FromFarStation(event)) return;
  switch (event.kind) {
    case AirKind::Text:
      return HearText(now, event);
    case AirKind::Over:
      return HearOver(now);
    case AirKind::BreakIn:
      return HearBreakIn(now);
    case AirKind::Repeat:
      repeatUntil_ = now + NumberIn(event.arg, 0, 600000).value_or(0);
      return;
    case AirKind::Fade:
      fadeUntil_ = now + NumberIn(event.arg, 0, 600000).value_or(0);
      return;
    case AirKind::End:
      return HearEnd(now);
    case AirKind::Lost:
      return LinkLost(now);
    default:
      return;
  }
}

// A call is answered when it names this station in the mode it stands by in.
void Controller::HearCall(int64_t now, const AirEvent& event) {
  if (!config_.peerChannel || event.family != Family()) return;
  const std::string address = Upper(event.arg);
  const bool amtor = event.family == 'A';
  if (address != parameters_.at(amtor ? "MYSELCAL" : "MYCALL")) return;
  if (!IncomingCall(now, amtor ? Upper(event.text) : Upper(event.from))) return;
  farStation_ = event.from;
  Transmit(AirKind::Accept, parameters_.at("MYSELCAL"));
}

void Controller::HearAccept(int64_t now, const AirEvent& event) {
  if (phase_ != LinkPhase::Calling || farAnswered_ || event.family != Family()) return;
  farAnswered_ = true;
  farStation_ = event.from;
  linkDue_ = now + config_.timing.incomingMs;
  transcript_.Event(now, "answered by " + event.from);
}

void Controller::HearText(int64_t now, const AirEvent& event) {
  if (!Linked() || phase_ == LinkPhase::OwnTurn) return;
  lastHeardMs_ = now;
  SendBlock(now, '0', event.text);
}

void Controller::HearOver(int64_t now) {
  if (phase_ != LinkPhase::PartnerTurn && phase_ != LinkPhase::OverToPartner) return;
  phase_ = LinkPhase::OverToUs;
  linkDue_ = now + config_.timing.overMs;
  transcript_.Event(now, "over from " + partner_->call);
}

void Controller::HearBreakIn(int64_t now) {
  if (phase_ != LinkPhase::OwnTurn) return;
  phase_ = LinkPhase::OverToPartner;
  linkDue_ = now + config_.timing.overMs;
  transcript_.Event(now, "break-in by " + partner_->call);
}

// The far side ended the link: a link that stood is reported ended, a call still
// phasing ends without a word.
void Controller::HearEnd(int64_t now) {
  if (!Linked()) return EndLink(now, false);
  if (phase_ == LinkPhase::Disconnecting) return;
  DropBacklog(now);
  phase_ = LinkPhase::Disconnecting;
  linkDue_ = now + config_.timing.disconnectMs;
  transcript_.Event(now, "disconnected by " + partner_->call);
}

// Unproto and FEC reach every station standing by or listening in the same mode.
void Controller::HearUnproto(int64_t now, const AirEvent& event) {
  if (!hostMode_ || phase_ != LinkPhase::None || Unproto() || event.family != Family()) return;
  SendBlock(now, '0', event.text);
}

bool Controller::BlockFails() {
  if (lossDue_ != kNever) return true;
  return config_.blockErrorPercent > 0 &&
         static_cast<int>(random_() % 100) < config_.blockErrorPercent;
}

void Controller::RepeatBlock(int64_t now, int64_t cycleMs) {
  repeatUntil_ = now + cycleMs;
  Transmit(AirKind::Repeat, std::to_string(cycleMs));
  transcript_.Event(now, "block repeated");
  if (++retries_ < kRetryLimit) return;
  Transmit(AirKind::Lost);
  LinkLost(now);
}

void Controller::LinkLost(int64_t now) {
  if (!Linked()) return EndLink(now, false);
  transcript_.Event(now, "link lost: retry count exceeded");
  SendBlock(now, 'P', "*** Retry count exceeded\r");
  EndLink(now, true);
}

// The far station is silent from now: every block fails, and the link goes as it goes
// on the air, after the retry limit.
void Controller::PeerGone(int64_t now, std::string_view station) {
  Advance(now);
  if (phase_ == LinkPhase::None || station != farStation_ || lossDue_ != kNever) return;
  transcript_.Event(now, "far station silent: " + std::string(station));
  lossDue_ = now + kRetryLimit * CycleMs();
}

void Controller::LossTimer(int64_t now) {
  LinkLost(now);
}

}  // namespace pk232sim
