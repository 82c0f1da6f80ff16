// An 8250 UART as the PC's COM ports have it: eight registers at a base address, one
// receive holding register, a transmitter that hands each byte to the wire at once (so
// THRE and TEMT are always set), and an interrupt output that MCR's OUT2 connects to the
// interrupt controller. The chip is present while its wire is open; otherwise its ports
// read FFh, and what is written keeps in the registers for when the device returns.
// Departures from the chip: the modem inputs are sampled when MSR is read, so MSR's
// delta bits show changes between reads but raise no interrupt; loopback and break are
// not modelled; line errors other than overrun never occur.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/wire.h"

namespace platform {

namespace uart {
// Register offsets from the base address.
inline constexpr int kRbr = 0;  // receive buffer (read)
inline constexpr int kThr = 0;  // transmit holding (write)
inline constexpr int kDll = 0;  // divisor latch low (DLAB set)
inline constexpr int kIer = 1;  // interrupt enable
inline constexpr int kDlm = 1;  // divisor latch high (DLAB set)
inline constexpr int kIir = 2;  // interrupt identification (read)
inline constexpr int kLcr = 3;  // line control
inline constexpr int kMcr = 4;  // modem control
inline constexpr int kLsr = 5;  // line status
inline constexpr int kMsr = 6;  // modem status
inline constexpr int kScr = 7;  // scratch
inline constexpr int kRegisterCount = 8;

inline constexpr uint8_t kIerRdi = 0x01;   // received data available
inline constexpr uint8_t kIerThri = 0x02;  // transmit holding register empty
inline constexpr uint8_t kIerRlsi = 0x04;  // receiver line status
inline constexpr uint8_t kIerMsi = 0x08;   // modem status
inline constexpr uint8_t kIerMask = 0x0F;

inline constexpr uint8_t kIirNoInt = 0x01;  // no interrupt pending
inline constexpr uint8_t kIirMsi = 0x00;    // modem status (lowest priority; not raised here)
inline constexpr uint8_t kIirThri = 0x02;   // transmit holding register empty
inline constexpr uint8_t kIirRdi = 0x04;    // received data available
inline constexpr uint8_t kIirRlsi = 0x06;   // receiver line status (highest priority)
inline constexpr uint8_t kIirId = 0x06;     // the identification bits

inline constexpr uint8_t kLcrWlen = 0x03;     // word length - 5
inline constexpr uint8_t kLcrStop = 0x04;     // 2 stop bits (1.5 with 5-bit words)
inline constexpr uint8_t kLcrParity = 0x08;   // parity enable
inline constexpr uint8_t kLcrEparity = 0x10;  // even parity
inline constexpr uint8_t kLcrSparity = 0x20;  // stick parity: mark, or space when even
inline constexpr uint8_t kLcrSbc = 0x40;      // set break
inline constexpr uint8_t kLcrDlab = 0x80;     // divisor latch access

inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMcrOut1 = 0x04;
inline constexpr uint8_t kMcrOut2 = 0x08;  // gates the interrupt output on the PC
inline constexpr uint8_t kMcrLoop = 0x10;
inline constexpr uint8_t kMcrMask = 0x1F;

inline constexpr uint8_t kLsrDr = 0x01;    // data ready
inline constexpr uint8_t kLsrOe = 0x02;    // overrun error
inline constexpr uint8_t kLsrPe = 0x04;    // parity error
inline constexpr uint8_t kLsrFe = 0x08;    // framing error
inline constexpr uint8_t kLsrBi = 0x10;    // break interrupt
inline constexpr uint8_t kLsrThre = 0x20;  // transmit holding register empty
inline constexpr uint8_t kLsrTemt = 0x40;  // transmitter empty
inline constexpr uint8_t kLsrErrors = kLsrOe | kLsrPe | kLsrFe | kLsrBi;

inline constexpr uint8_t kMsrDcts = 0x01;  // delta clear to send
inline constexpr uint8_t kMsrDdsr = 0x02;  // delta data set ready
inline constexpr uint8_t kMsrTeri = 0x04;  // trailing edge ring indicator
inline constexpr uint8_t kMsrDdcd = 0x08;  // delta data carrier detect
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrRi = 0x40;
inline constexpr uint8_t kMsrDcd = 0x80;

inline constexpr uint32_t kBaudBase = 115200;  // the 1.8432 MHz clock divided by 16
inline constexpr uint8_t kAbsent = 0xFF;       // what an empty port reads
}  // namespace uart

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
  // Takes the wire's next byte while RBR is free, and drops the output of a chip that
  // has gone absent.
  void PullFromWire();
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

  int irq_;
  void (*lineChanged_)(int irq);
  Wire* wire_ = nullptr;

  uint8_t rbr_ = 0, ier_ = 0, iir_ = uart::kIirNoInt, lcr_ = 0, mcr_ = 0;
  uint8_t lsr_ = uart::kLsrThre | uart::kLsrTemt, msr_ = 0, scr_ = 0;
  uint16_t divisor_ = 0;  // 0: never programmed
  bool thrPending_ = false;
  bool output_ = false;
  std::optional<LineSettings> lineSent_;
  std::optional<uint8_t> modemSent_;
};

}  // namespace platform
