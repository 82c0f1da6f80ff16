// The transmit buffer and the air. Text from data frames waits in a backlog that the air
// drains at the mode's rate, block by block, and only while the own station has the turn
// (or in unproto and FEC). What goes on the air is heard by the partner and, with EAS ON,
// echoed as it is sent in '/' blocks. A data frame is acknowledged ('_' "XX" 00h) once
// it has been taken, but the acknowledgements wait while the backlog is above the
// threshold; a full buffer holds the computer off, and what it sends regardless is lost.
//
// The rates, each a block of characters and the time it takes on the air:
//   PACTOR ARQ  20 characters every 1.25 s cycle: a 200-baud packet's data field
//               (16 characters a second, without Huffman compression)
//   PACTOR FEC  the same packets, each sent twice (8 a second)
//   AMTOR ARQ   3 characters every 450 ms cycle (about 6.7 a second)
//   AMTOR FEC   each 7-bit character twice at 100 baud, 140 ms (about 7.1 a second)
// --air-rate sets the characters a second for every mode.
#include "sim/controller.h"

namespace pk232sim {

namespace {
struct AirPace {
  size_t blockBytes;
  int64_t blockMs;
};

AirPace ModePace(bool amtor, bool unproto) {
  if (amtor) return unproto ? AirPace{1, 140} : AirPace{3, 450};
  return unproto ? AirPace{20, 2500} : AirPace{20, 1250};
}
}  // namespace

bool Controller::Airing() const {
  return Unproto() || phase_ == LinkPhase::OwnTurn;
}

// A link that stands or is being made takes text for later; standby takes nothing. An
// EOT ends a call still phasing at once, and a link whose turn is the partner's.
void Controller::TakeForAir(int64_t now, std::string_view text) {
  if (!Unproto() && !Linked() && phase_ != LinkPhase::Calling) return;
  if (phase_ == LinkPhase::Disconnecting) return;
  if (text.find(ascii::EOT) != std::string_view::npos && !Unproto()) {
    if (phase_ == LinkPhase::Calling) return SetMode(now, Amtor() ? "AM" : "Pt");
    if (phase_ != LinkPhase::OwnTurn) return BeginDisconnect(now);
  }
  const size_t room = config_.bufferBytes - std::min(backlog_.size(), config_.bufferBytes);
  if (text.size() > room) {
    transcript_.Event(now, "buffer overrun: " + std::to_string(text.size() - room) +
                               " bytes lost");
  }
  backlog_ += text.substr(0, room);
  if (!heldOff_ && backlog_.size() >= config_.bufferBytes) {
    heldOff_ = true;
    transcript_.Event(now, "buffer full: the computer is held off");
  }
  ScheduleAir(now);
}

void Controller::ScheduleAir(int64_t now) {
  if (backlog_.empty() || !Airing() || airDue_ != kNever) return;
  airDue_ = std::max(now, nextAirSlot_);
}

void Controller::AirTimer(int64_t now) {
  if (!Airing()) return;
  AirPace pace = ModePace(Amtor(), Unproto());
  if (config_.airRate > 0) {
    pace.blockMs = static_cast<int64_t>(pace.blockBytes) * 1000 / config_.airRate;
  }
  std::string aired;
  size_t taken = 0;
  while (taken < pace.blockBytes && taken < backlog_.size() && Airing()) {
    AirByte(now, backlog_[taken++], aired);
  }
  backlog_.erase(0, taken);
  if (!aired.empty()) PutOnAir(now, aired);
  nextAirSlot_ = now + pace.blockMs;
  ScheduleAir(now);
  if (heldOff_ && backlog_.size() < config_.bufferBytes) {
    heldOff_ = false;
    transcript_.Event(now, "buffer has room: the computer may send");
  }
  ReleaseAcks(now);
}

void Controller::AirByte(int64_t now, char b, std::string& aired) {
  if (!Unproto()) return LinkByte(now, b, aired);
  if (b != ascii::EOT) {
    aired += b;
    return;
  }
  if (!aired.empty()) PutOnAir(now, aired);
  aired.clear();
  SetMode(now, Amtor() ? "AM" : "Pt");
}

void Controller::PutOnAir(int64_t now, std::string_view text) {
  aired_ += text;
  lastAiredMs_ = now;
  transcript_.Event(now, "on the air " + QuoteBytes(text));
  if (partner_) PartnerHears(*partner_, text);
  if (hostMode_ && parameters_.at("EAS") == "ON") SendBlock(now, '/', text);
}

void Controller::ReleaseAcks(int64_t now) {
  for (; acksOwed_ > 0 && backlog_.size() <= config_.ackThreshold; --acksOwed_) {
    SendBlock(now, '_', std::string("XX") + '\0');
  }
}

// Text not yet sent when the link or the mode ends goes with it.
void Controller::DropBacklog(int64_t now) {
  if (!backlog_.empty()) {
    transcript_.Event(now, std::to_string(backlog_.size()) + " bytes not sent");
  }
  backlog_.clear();
  airDue_ = kNever;
  heldOff_ = false;
  ReleaseAcks(now);
}

}  // namespace pk232sim
