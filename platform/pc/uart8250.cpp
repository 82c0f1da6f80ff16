// The 8250's registers and its interrupt identification. Every register access ends in
// UpdateIrq, the one place that decides what IIR shows and whether the output is high.
#include "platform/pc/uart8250.h"

#include <cmath>
#include <utility>

namespace platform {

using namespace uart;

void Uart8250::Reset() {
  rbr_ = ier_ = lcr_ = mcr_ = msr_ = scr_ = 0;
  iir_ = kIirNoInt;
  lsr_ = kLsrThre | kLsrTemt;
  divisor_ = 0;
  overruns_ = 0;
  thrPending_ = false;
  lineSent_.reset();
  modemSent_.reset();
  UpdateIrq();
}

void Uart8250::UpdateIrq() {
  uint8_t id = kIirNoInt;
  if ((ier_ & kIerRlsi) && (lsr_ & kLsrErrors)) {
    id = kIirRlsi;
  } else if ((ier_ & kIerRdi) && (lsr_ & kLsrDr)) {
    id = kIirRdi;
  } else if ((ier_ & kIerThri) && thrPending_) {
    id = kIirThri;
  } else if ((ier_ & kIerMsi) && (msr_ & kMsrDeltas)) {
    id = kIirMsi;
  }
  iir_ = id;
  const bool output = Present() && id != kIirNoInt && (mcr_ & kMcrOut2);
  if (output == output_) return;
  output_ = output;
  lineChanged_(irq_);
}

uint8_t Uart8250::Read(int offset) {
  if (!Present()) return kAbsent;
  switch (offset) {
    case kRbr:
      return (lcr_ & kLcrDlab) ? uint8_t(divisor_) : ReadRbr();
    case kIer:
      return (lcr_ & kLcrDlab) ? uint8_t(divisor_ >> 8) : ier_;
    case kIir:
      return ReadIir();
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr:
      return ReadLsr();
    case kMsr:
      return ReadMsr();
    default:
      return scr_;
  }
}

void Uart8250::Write(int offset, uint8_t value) {
  const bool dlab = lcr_ & kLcrDlab;
  if (dlab && offset == kDll) {
    divisor_ = uint16_t((divisor_ & 0xFF00) | value);
    return;
  }
  if (dlab && offset == kDlm) {
    divisor_ = uint16_t((divisor_ & 0x00FF) | (value << 8));
    return;
  }
  switch (offset) {
    case kThr:
      WriteThr(value);
      break;
    case kIer:
      WriteIer(value);
      break;
    case kLcr:
      WriteLcr(value);
      break;
    case kMcr:
      WriteMcr(value);
      break;
    case kScr:
      scr_ = value;
      break;
    default:  // IIR, LSR and MSR are read-only
      break;
  }
}

uint8_t Uart8250::ReadRbr() {
  lsr_ &= uint8_t(~kLsrDr);
  UpdateIrq();
  return rbr_;
}

uint8_t Uart8250::ReadIir() {
  const uint8_t value = iir_;
  if (value == kIirThri) {
    thrPending_ = false;
    UpdateIrq();
  }
  return value;
}

uint8_t Uart8250::ReadLsr() {
  const uint8_t value = lsr_;
  lsr_ &= uint8_t(~kLsrErrors);
  UpdateIrq();
  return value;
}

uint8_t Uart8250::ReadMsr() {
  SampleModemInputs();
  const uint8_t value = msr_;
  msr_ &= uint8_t(~kMsrDeltas);
  UpdateIrq();
  return value;
}

uint8_t Uart8250::ModemLines() const {
  const ModemInputs in = wire_->ReadModemInputs();
  return uint8_t((in.cts ? kMsrCts : 0) | (in.dsr ? kMsrDsr : 0) | (in.ri ? kMsrRi : 0) |
                 (in.dcd ? kMsrDcd : 0));
}

// A change of CTS, DSR or DCD, or the end of a ring, sets its delta bit until MSR is read.
void Uart8250::SampleModemInputs() {
  const uint8_t now = ModemLines();
  const uint8_t was = msr_ & kMsrLines;
  uint8_t deltas = uint8_t(((was ^ now) & (kMsrCts | kMsrDsr | kMsrDcd)) >> 4);
  if ((was & kMsrRi) && !(now & kMsrRi)) deltas |= kMsrTeri;
  msr_ = uint8_t(now | (msr_ & kMsrDeltas) | deltas);
}

void Uart8250::WriteThr(uint8_t value) {
  // The byte leaves at once: THR empties again, a fresh edge for a THRE interrupt.
  thrPending_ = false;
  UpdateIrq();
  if (Present()) wire_->Send(value);
  thrPending_ = true;
  UpdateIrq();
}

void Uart8250::WriteIer(uint8_t value) {
  const uint8_t changed = (ier_ ^ value) & kIerMask;
  ier_ = value & kIerMask;
  if (changed & kIerThri) thrPending_ = (ier_ & kIerThri) && (lsr_ & kLsrThre);
  UpdateIrq();
}

void Uart8250::WriteLcr(uint8_t value) {
  lcr_ = value;
  if (!(lcr_ & kLcrDlab)) SendLine();
}

void Uart8250::WriteMcr(uint8_t value) {
  mcr_ = value & kMcrMask;
  SendModemLines();
  UpdateIrq();
}

void Uart8250::SendLine() {
  if (divisor_ == 0 || !Present()) return;  // a divisor of 0 gives no rate
  LineSettings line;
  line.baud = uint32_t(std::lround(double(kBaudBase) / divisor_));
  line.dataBits = uint8_t((lcr_ & kLcrWlen) + 5);
  line.stopBits = (lcr_ & kLcrStop) ? 2 : 1;
  if (!(lcr_ & kLcrParity)) {
    line.parity = 'N';
  } else if (lcr_ & kLcrSparity) {
    line.parity = (lcr_ & kLcrEparity) ? 'S' : 'M';
  } else {
    line.parity = (lcr_ & kLcrEparity) ? 'E' : 'O';
  }
  if (lineSent_ == line) return;
  wire_->SetLine(line);
  lineSent_ = line;
}

void Uart8250::SendModemLines() {
  const uint8_t lines = mcr_ & (kMcrDtr | kMcrRts);
  if (!Present() || modemSent_ == lines) return;
  wire_->SetModemLines(lines & kMcrDtr, lines & kMcrRts);
  modemSent_ = lines;
}

void Uart8250::SetWire(Wire* wire) {
  wire_ = wire;
  lineSent_.reset();
  modemSent_.reset();
  UpdateIrq();
}

void Uart8250::WireOpened() {
  // A device that comes (back) starts with nothing received.
  lsr_ &= uint8_t(~(kLsrDr | kLsrErrors));
  msr_ = ModemLines();
  lineSent_.reset();
  modemSent_.reset();
  SendLine();
  SendModemLines();
  UpdateIrq();
}

void Uart8250::Receive(uint8_t byte) {
  if (lsr_ & kLsrDr) {
    lsr_ |= kLsrOe;
    ++overruns_;
  }
  rbr_ = byte;
  lsr_ |= kLsrDr;
  UpdateIrq();
}

void Uart8250::PullFromWire() {
  if (Present()) SampleModemInputs();
  uint8_t byte = 0;
  if (Present() && !(lsr_ & kLsrDr) && wire_->Receive(byte)) {
    Receive(byte);
  } else {
    UpdateIrq();
  }
}

uint32_t Uart8250::TakeOverruns() {
  return std::exchange(overruns_, 0);
}

}  // namespace platform
