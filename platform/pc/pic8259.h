// The PC/AT's pair of 8259A programmable interrupt controllers: the master at 20h/21h
// takes IRQ 0-7, the slave at A0h/A1h takes IRQ 8-15 and cascades into the master's
// IRQ 2. Inputs are edge-triggered as on the ISA bus: a rising line latches a request,
// a falling line withdraws one not yet acknowledged. Arbitration is fully nested with
// the rotating priority that OCW2 sets. Initialisation is the BIOS's and fixed: vector
// bases 08h and 70h; ICW1 is logged and otherwise ignored.
#pragma once

#include <cstdint>
#include <deque>

#include "base/pic8259_regs.h"

namespace platform {

class Pic8259 {
 public:
  explicit Pic8259(uint8_t powerOnImr) : powerOnImr_(powerOnImr) { Reset(); }

  void Reset();
  // The level of input line 0..7.
  void SetLine(int line, bool level);
  // The highest-priority unmasked request above everything in service; -1 when none.
  int PendingLine() const;
  // The acknowledge cycle: the request moves from IRR to ISR.
  void Acknowledge(int line);

  void WriteCommand(uint8_t value);
  void WriteData(uint8_t value) { imr_ = value; }
  uint8_t ReadCommand() const { return readIsr_ ? isr_ : irr_; }
  uint8_t ReadData() const { return imr_; }

  uint8_t Imr() const { return imr_; }
  uint8_t Irr() const { return irr_; }
  uint8_t Isr() const { return isr_; }
  int LowestPriorityLine() const { return (priorityAdd_ + 7) & 7; }
  // The most recent command-port writes, oldest first (a bounded record for tests).
  const std::deque<uint8_t>& CommandLog() const { return commandLog_; }

 private:
  int Priority(uint8_t lines) const;  // 0 highest .. 7; 8 for no line
  int HighestLine(uint8_t lines) const;
  void WriteOcw2(uint8_t value);

  uint8_t powerOnImr_;
  uint8_t imr_ = 0, irr_ = 0, isr_ = 0;
  uint8_t lineLevels_ = 0;
  int priorityAdd_ = 0;  // the line with the highest priority
  bool readIsr_ = false;
  std::deque<uint8_t> commandLog_;
};

extern Pic8259 masterPic;
extern Pic8259 slavePic;

// A device's interrupt line, IRQ 0..15.
void SetIrqLine(int irq, bool level);
// The acknowledge cycle of the pair: the vector of the interrupt to take, or -1.
int AcknowledgeInterrupt();
bool IsPicPort(uint16_t port);
uint8_t PicPortIn(uint16_t port);
void PicPortOut(uint16_t port, uint8_t value);
// Power-on state as the BIOS leaves it.
void ResetPics();

}  // namespace platform
