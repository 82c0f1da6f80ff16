// The program's serial driver for one 8250-family UART on COM1 to COM4. Received bytes
// come in through the port's interrupt into a 4096-byte ring; bytes go out one at a
// time as the transmitter takes them. The driver programs the UART and the 8259s
// through their ports, hooks the line's interrupt vector while open, and puts back
// everything it changed when it closes. XON/XOFF and RTS/CTS flow control are built in.
#pragma once

#include <array>
#include <cstdint>

#include "base/com_ports.h"
#include "base/pic8259_regs.h"
#include "base/uart8250_regs.h"
#include "platform/pc/interrupts.h"

inline constexpr uint16_t kRxBufferSize = 4096;
inline constexpr uint16_t kRxHighWater = 4080;  // XOFF, or RTS down, from here on
// A send held off by CTS waits this long, a step at a time, before the controller is
// taken to hold the line for good.
inline constexpr unsigned kCtsWaitMs = 10000;
inline constexpr unsigned kCtsStepMs = 10;
inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;

// A table of one byte per IRQ 1..15; element 0 is unused.
constexpr std::array<uint8_t, pic::kIrqCount> ByIrq(uint8_t (*of)(int irq)) {
  std::array<uint8_t, pic::kIrqCount> table{};
  for (int irq = 1; irq < pic::kIrqCount; ++irq) table[std::size_t(irq)] = of(irq);
  return table;
}
// The IRQ's interrupt vector, indexed 1..15.
inline constexpr std::array<uint8_t, pic::kIrqCount> irqVector = ByIrq(pic::IrqVector);
// The IRQ's bit in its controller's mask register, indexed 1..15.
inline constexpr std::array<uint8_t, pic::kIrqCount> irqMask = ByIrq(pic::IrqMask);
// LCR's stop-bit code, indexed 1..2 by stop bits.
inline constexpr std::array<uint8_t, 3> stopBitsCode{0, 0, uart::kLcrStop};

struct ComPort {
  // Indexed 1..4 by port number; element 0 is unused.
  std::array<uint16_t, com_ports::kCount + 1> portBase = com_ports::kBase;
  std::array<uint8_t, com_ports::kCount + 1> portIrq = com_ports::kIrq;
  uint8_t portNo = 1;  // the port opened last
  bool portOpen = false;
  std::array<uint8_t, kRxBufferSize + 1> rxBuffer{};  // 1..4096; element 0 unused
  uint16_t rxHead = 1;                                // where the interrupt handler writes next
  uint16_t rxTail = 1;                                // where ComReadByte reads next
  uint16_t rxCount = 0;
  bool txAllowed = true;  // false while the other side has sent XOFF
  bool rxOpen = true;     // false after this side has sent XOFF or dropped RTS, until read empty
  bool txHeld = false;    // CTS stayed low past kCtsWaitMs: bytes are given up until it rises
  uint32_t rxLost = 0;    // bytes that found the ring full
  uint32_t txLost = 0;    // bytes given up while CTS was held low
  bool flowHardware = false;
  bool flowSoftware = false;
  uint8_t picCount = 1;  // 2 when the IRQ is on the slave controller
  // The UART and the controllers as found at open.
  uint8_t savedLcr = 0, savedMcr = 0, savedIer = 0, savedDll = 0, savedDlm = 0;
  uint8_t savedMasterMask = 0, savedSlaveMask = 0;
  platform::InterruptHandler savedVector = nullptr;
  uint8_t hookedVector = 0;  // the vector the open hooked: the one the close gives back
};
extern ComPort comPort;
void ResetComPort();

void ComSetPort(uint8_t port, uint16_t base, uint8_t irq);
bool ComPresent(uint8_t port);
void ComOpen(uint8_t port, double baud, uint8_t wordLength, char parity, uint8_t stopBits,
             char flow);
void ComClose();
bool ComIsOpen();
uint16_t ComCharsWaiting();
// The oldest waiting byte; 0 when none waits.
uint8_t ComReadByte();
void ComSendByte(uint8_t byte);

// Internal to the driver; declared for its tests.
void ComResetUart();
void ComReceiveInterrupt();
void ComReceiveInterruptFlow();
