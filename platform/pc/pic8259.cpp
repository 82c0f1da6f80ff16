// The two 8259A controllers and their cascade. Priority follows the chip: with
// priorityAdd_ = p, line p has the highest priority and line p-1 the lowest.
#include "platform/pc/pic8259.h"

#include <cstddef>

namespace platform {
namespace {

// The BIOS opens the timer, keyboard, cascade and floppy lines and masks the rest.
constexpr uint8_t kMasterPowerOnImr = 0xB8;
constexpr uint8_t kSlavePowerOnImr = 0xFF;
constexpr std::size_t kCommandLogLength = 256;

// The slave's INT output drives the master's cascade input.
void UpdateCascade() {
  masterPic.SetLine(pic::kCascadeIrq, slavePic.PendingLine() >= 0);
}

}  // namespace

Pic8259 masterPic(kMasterPowerOnImr);
Pic8259 slavePic(kSlavePowerOnImr);

void Pic8259::Reset() {
  imr_ = powerOnImr_;
  irr_ = isr_ = lineLevels_ = 0;
  priorityAdd_ = 0;
  readIsr_ = false;
  commandLog_.clear();
}

void Pic8259::SetLine(int line, bool level) {
  const uint8_t mask = uint8_t(1u << line);
  if (level && !(lineLevels_ & mask)) irr_ |= mask;
  if (!level) irr_ &= uint8_t(~mask);
  lineLevels_ = level ? (lineLevels_ | mask) : (lineLevels_ & uint8_t(~mask));
}

int Pic8259::Priority(uint8_t lines) const {
  for (int priority = 0; priority < 8; ++priority) {
    if (lines & (1u << ((priority + priorityAdd_) & 7))) return priority;
  }
  return 8;
}

int Pic8259::HighestLine(uint8_t lines) const {
  const int priority = Priority(lines);
  return priority == 8 ? -1 : (priority + priorityAdd_) & 7;
}

int Pic8259::PendingLine() const {
  const uint8_t requests = irr_ & uint8_t(~imr_);
  const int priority = Priority(requests);
  if (priority == 8 || priority >= Priority(isr_)) return -1;
  return (priority + priorityAdd_) & 7;
}

void Pic8259::Acknowledge(int line) {
  const uint8_t mask = uint8_t(1u << line);
  isr_ |= mask;
  irr_ &= uint8_t(~mask);
}

void Pic8259::WriteCommand(uint8_t value) {
  if (commandLog_.size() == kCommandLogLength) commandLog_.pop_front();
  commandLog_.push_back(value);
  if (value & pic::kIcw1) return;
  if (value & pic::kOcw3) {
    if (value & pic::kOcw3ReadRegister) readIsr_ = value & pic::kOcw3ReadIsr;
    return;
  }
  WriteOcw2(value);
}

void Pic8259::WriteOcw2(uint8_t value) {
  const int level = value & pic::kOcw2Level;
  int line = -1;
  switch (value & pic::kOcw2CommandBits) {
    case pic::kOcw2NonSpecificEoi:
    case pic::kOcw2RotateNonSpecificEoi:
      line = HighestLine(isr_);
      break;
    case pic::kOcw2SpecificEoi:
    case pic::kOcw2RotateSpecificEoi:
      line = level;
      break;
    case pic::kOcw2SetPriority:
      priorityAdd_ = (level + 1) & 7;
      return;
    default:  // the automatic-EOI rotation commands: automatic EOI is not in use
      return;
  }
  if (line < 0) return;
  isr_ &= uint8_t(~(1u << line));
  if (value & pic::kOcw2Rotate) priorityAdd_ = (line + 1) & 7;  // the line served becomes lowest
}

void SetIrqLine(int irq, bool level) {
  if (irq < 8) {
    masterPic.SetLine(irq, level);
  } else {
    slavePic.SetLine(irq - 8, level);
    UpdateCascade();
  }
}

int AcknowledgeInterrupt() {
  const int line = masterPic.PendingLine();
  if (line < 0) return -1;
  masterPic.Acknowledge(line);
  if (line != pic::kCascadeIrq) return pic::kMasterVectorBase + line;
  const int slaveLine = slavePic.PendingLine();
  if (slaveLine < 0) return pic::kSlaveVectorBase + 7;  // the chip's spurious IRQ 15
  slavePic.Acknowledge(slaveLine);
  UpdateCascade();
  return pic::kSlaveVectorBase + slaveLine;
}

bool IsPicPort(uint16_t port) {
  return port == pic::kMasterCommand || port == pic::kMasterData || port == pic::kSlaveCommand ||
         port == pic::kSlaveData;
}

uint8_t PicPortIn(uint16_t port) {
  switch (port) {
    case pic::kMasterCommand:
      return masterPic.ReadCommand();
    case pic::kMasterData:
      return masterPic.ReadData();
    case pic::kSlaveCommand:
      return slavePic.ReadCommand();
    default:
      return slavePic.ReadData();
  }
}

void PicPortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case pic::kMasterCommand:
      masterPic.WriteCommand(value);
      break;
    case pic::kMasterData:
      masterPic.WriteData(value);
      break;
    case pic::kSlaveCommand:
      slavePic.WriteCommand(value);
      break;
    default:
      slavePic.WriteData(value);
      break;
  }
  UpdateCascade();
}

void ResetPics() {
  masterPic.Reset();
  slavePic.Reset();
}

}  // namespace platform
