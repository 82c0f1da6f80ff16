// An 8250 UART as the PC's COM ports have it: eight registers at a base address, one
// receive holding register, a transmitter that hands each byte to the wire at once (so
// THRE and TEMT are always set), and an interrupt output that MCR's OUT2 connects to the
// interrupt controller. The chip is present while its wire is open; otherwise its ports
// read FFh, and what is written keeps in the registers for when the device returns.
// The modem inputs are sampled whenever the machine wakes and when MSR is read: a
// change sets its delta bit and, with IER's modem-status bit, the lowest-priority
// interrupt (IIR 00h) until MSR is read. Departures from the chip: a line that goes and
// comes back between two samples is missed; loopback and break are not modelled; line
// errors other than overrun never occur.
#pragma once

#include <cstdint>
#include <optional>

#include "base/uart8250_regs.h"
#include "platform/pc/wire.h"

namespace platform {

class Uart8250 {
 public:
  // lineChanged is told whenever the interrupt output of the chip on irq changes.
  Uart8250(int irq, void (*lineChanged)(int irq)) : irq_(irq), lineChanged_(lineChanged) {}

  void Reset();  // power-on
  uint8_t Read(int offset);
  void Write(int offset, uint8_t value);

  // The wire behind the chip, or none; the chip is present while the wire is open.
  void SetWire(Wire* wire);
  // The wire came up: it takes the line settings and modem lines the registers hold.
  void WireOpened();
  bool Present() const { return wire_ && wire_->IsOpen(); }
  // A byte from the wire lands in RBR; an unread byte there is lost (overrun).
  void Receive(uint8_t byte);
  // Samples the modem inputs, takes the wire's next byte while RBR is free, and drops
  // the output of a chip that has gone absent.
  void PullFromWire();
  // Bytes lost to an overrun since the last call.
  uint32_t TakeOverruns();
  bool InterruptOutput() const { return output_; }
  int Irq() const { return irq_; }

 private:
  void UpdateIrq();
  uint8_t ReadRbr();
  uint8_t ReadIir();
  uint8_t ReadLsr();
  uint8_t ReadMsr();
  void WriteThr(uint8_t value);
  void WriteIer(uint8_t value);
  void WriteLcr(uint8_t value);
  void WriteMcr(uint8_t value);
  void SendLine();
  void SendModemLines();
  uint8_t ModemLines() const;
  void SampleModemInputs();

  int irq_;
  void (*lineChanged_)(int irq);
  Wire* wire_ = nullptr;

  uint8_t rbr_ = 0, ier_ = 0, iir_ = uart::kIirNoInt, lcr_ = 0, mcr_ = 0;
  uint8_t lsr_ = uart::kLsrThre | uart::kLsrTemt, msr_ = 0, scr_ = 0;
  uint16_t divisor_ = 0;  // 0: never programmed
  uint32_t overruns_ = 0;
  bool thrPending_ = false;
  bool output_ = false;
  std::optional<LineSettings> lineSent_;
  std::optional<uint8_t> modemSent_;
};

}  // namespace platform
