// The serial driver over the PC's ports. Port numbers, IRQs, word lengths and stop bits
// come from the configuration, so none is trusted as a table index: a port outside
// 1..4, or one whose IRQ is outside 1..15, is not present and is never opened; word
// length and stop bits are held to 5..8 and 1..2.
#include "serial/com_port.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/keyboard.h"
#include "platform/pc/ports.h"
#include "platform/pc/timer.h"

ComPort comPort;

void ResetComPort() {
  comPort = ComPort{};
}

namespace {

// The driver's own values, in the chips' names.
constexpr uint8_t kLsrIdle = uart::kLsrThre | uart::kLsrTemt;    // an idle transmitter
constexpr uint8_t kIirHighest = uart::kIirNoInt | uart::kIirId;  // an 8250 reads no more
constexpr uint8_t kMcrDtrRtsOut2 = uart::kMcrDtr | uart::kMcrRts | uart::kMcrOut2;
constexpr uint8_t kMcrDtrOut2 = uart::kMcrDtr | uart::kMcrOut2;  // RTS down: the controller waits
constexpr uint8_t kParityEven = uart::kLcrParity | uart::kLcrEparity;
constexpr uint8_t kParityOdd = uart::kLcrParity;
constexpr double kBaudBase = uart::kBaudBase;
constexpr int kResetTries = 10;

constexpr uint8_t kCascadeOpen = uint8_t(~pic::IrqMask(pic::kCascadeIrq));
// OCW2 "set priority": the level named becomes the lowest.
constexpr uint8_t kIrq1Lowest = pic::kOcw2SetPriority | 1;  // order 2, 3, 4, 5, 6, 7, 0, 1
constexpr uint8_t kIrq7Lowest = pic::kOcw2SetPriority | 7;  // the PC's usual order 0 .. 7

bool ValidPort(uint8_t port) {
  return port >= 1 && port <= com_ports::kCount;
}
bool ValidIrq(uint8_t irq) {
  return irq >= 1 && irq < irqVector.size();
}

uint16_t Base() {
  return comPort.portBase[comPort.portNo];
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

uint16_t Advance(uint16_t position) {
  return position == kRxBufferSize ? 1 : position + 1;
}

void EndOfInterrupt() {
  platform::PortOut(pic::kMasterCommand, pic::kEoi);
  if (comPort.picCount == 2) platform::PortOut(pic::kSlaveCommand, pic::kEoi);
}

// A byte that arrives while the ring is full is dropped and counted: the bytes waiting
// are the oldest of the frame being read, and keeping them keeps that frame whole; the
// handler also leaves rxTail to the reader alone.
void StoreByte(uint8_t byte) {
  if (comPort.rxCount >= kRxBufferSize) {
    ++comPort.rxLost;
    return;
  }
  comPort.rxBuffer[comPort.rxHead] = byte;
  comPort.rxHead = Advance(comPort.rxHead);
  ++comPort.rxCount;
}

void SaveUartState(uint16_t base) {
  comPort.savedLcr = platform::PortIn(base + uart::kLcr);
  comPort.savedMcr = platform::PortIn(base + uart::kMcr);
  comPort.savedIer = platform::PortIn(base + uart::kIer);
  platform::PortOut(base + uart::kLcr, comPort.savedLcr | uart::kLcrDlab);
  comPort.savedDll = platform::PortIn(base + uart::kDll);
  comPort.savedDlm = platform::PortIn(base + uart::kDlm);
  platform::PortOut(base + uart::kLcr, comPort.savedLcr);
}

void HookInterrupt(uint8_t irq, char flow) {
  platform::DisableInterrupts();
  const uint8_t v = irqVector[irq];
  const uint8_t m = irqMask[irq];
  comPort.savedVector = platform::GetIntVec(v);
  comPort.hookedVector = v;
  comPort.savedMasterMask = platform::PortIn(pic::kMasterData);
  if (comPort.picCount == 2) comPort.savedSlaveMask = platform::PortIn(pic::kSlaveData);
  platform::SetIntVec(v, flow == 'K' ? &ComReceiveInterrupt : &ComReceiveInterruptFlow);
  if (comPort.picCount == 1) {
    platform::PortOut(pic::kMasterData, comPort.savedMasterMask & uint8_t(~m));
  } else {
    platform::PortOut(pic::kSlaveData, comPort.savedSlaveMask & uint8_t(~m));
    platform::PortOut(pic::kMasterData, comPort.savedMasterMask & kCascadeOpen);
  }
  platform::PortOut(pic::kMasterCommand, kIrq1Lowest);
  platform::EnableInterrupts();
}

uint8_t LineControl(uint8_t wordLength, char parity, uint8_t stopBits) {
  const uint8_t parityCode = parity == 'E' ? kParityEven : parity == 'O' ? kParityOdd : 0;
  return uint8_t(std::clamp<uint8_t>(wordLength, 5, 8) - 5 +
                 stopBitsCode[std::clamp<uint8_t>(stopBits, 1, 2)] + parityCode);
}

// 115200 / baud to the nearest whole number, halves away from zero; the UART takes
// its low 16 bits.
uint16_t Divisor(double baud) {
  return uint16_t(uint32_t(std::round(kBaudBase / baud)));
}

void ProgramLine(uint16_t base, uint16_t divisor, uint8_t lcr) {
  platform::PortOut(base + uart::kLcr, platform::PortIn(base + uart::kLcr) | uart::kLcrDlab);
  platform::PortOut(base + uart::kDll, uint8_t(divisor & 0xFF));
  platform::PortOut(base + uart::kDlm, uint8_t(divisor >> 8));
  platform::PortOut(base + uart::kLcr, lcr);
}

void SetRts(bool up) {
  platform::PortOut(Base() + uart::kMcr, up ? kMcrDtrRtsOut2 : kMcrDtrOut2);
}

// The wait goes through the machine's, so keys and the screen are served while the
// controller holds the program off. A controller that keeps CTS low past kCtsWaitMs (a
// cable without CTS, a buffer that never drains) is given nothing until it raises CTS
// again: what is sent meanwhile is counted, said and dropped, and nothing hangs.
bool ClearToSend(uint16_t base) {
  for (unsigned waited = 0; !(platform::PortIn(base + uart::kMsr) & uart::kMsrCts);
       waited += kCtsStepMs) {
    if (comPort.txHeld || waited >= kCtsWaitMs) {
      comPort.txHeld = true;
      return false;
    }
    platform::Delay(kCtsStepMs);
  }
  comPort.txHeld = false;
  return true;
}

void RestoreInterrupt() {
  platform::DisableInterrupts();
  if (comPort.picCount == 2) platform::PortOut(pic::kSlaveData, comPort.savedSlaveMask);
  platform::PortOut(pic::kMasterData, comPort.savedMasterMask);
  platform::SetIntVec(comPort.hookedVector, comPort.savedVector);
  platform::PortOut(pic::kMasterCommand, kIrq7Lowest);
}

void RestoreUartState(uint16_t base) {
  platform::PortOut(base + uart::kLcr, platform::PortIn(base + uart::kLcr) | uart::kLcrDlab);
  platform::PortOut(base + uart::kDll, comPort.savedDll);
  platform::PortOut(base + uart::kDlm, comPort.savedDlm);
  platform::PortOut(base + uart::kLcr, comPort.savedLcr);
  platform::PortOut(base + uart::kIer, comPort.savedIer);
}

}  // namespace

void ComSetPort(uint8_t port, uint16_t base, uint8_t irq) {
  if (!ValidPort(port)) return;
  comPort.portBase[port] = base;
  comPort.portIrq[port] = irq;
}

bool ComPresent(uint8_t port) {
  if (!ValidPort(port) || !ValidIrq(comPort.portIrq[port])) return false;
  const uint16_t base = comPort.portBase[port];
  const uint8_t lsr = platform::PortIn(base + uart::kLsr);
  if ((lsr & kLsrIdle) != kLsrIdle || lsr == uart::kAbsent) return false;
  return platform::PortIn(base + uart::kIir) <= kIirHighest;
}

void ComOpen(uint8_t port, double baud, uint8_t wordLength, char parity, uint8_t stopBits,
             char flow) {
  // An open port is left as it is: the vector, masks and saved registers belong to it,
  // so nothing may change before ComClose. A rate below 1 baud (0 from a configuration,
  // say) has no divisor: the port stays shut.
  if (!ValidPort(port) || comPort.portOpen) return;
  comPort.portNo = port;
  parity = Upper(parity);
  flow = Upper(flow);
  if (!ValidIrq(comPort.portIrq[port]) || !(baud >= 1)) return;
  comPort.rxHead = 1;
  comPort.rxTail = 1;
  comPort.rxCount = 0;
  comPort.txAllowed = true;
  comPort.rxOpen = true;
  comPort.txHeld = false;
  comPort.picCount = comPort.portIrq[port] < 8 ? 1 : 2;
  if (flow != 'K' && flow != 'H' && flow != 'S') flow = 'K';
  comPort.flowHardware = flow == 'H';
  comPort.flowSoftware = flow == 'S';
  const uint16_t base = Base();
  SaveUartState(base);
  HookInterrupt(comPort.portIrq[port], flow);
  const uint16_t divisor = Divisor(baud);
  const uint8_t lcr = LineControl(wordLength, parity, stopBits);
  ComResetUart();
  ProgramLine(base, divisor, lcr);
  platform::PortOut(base + uart::kIer, uart::kIerRdi);
  platform::PortOut(base + uart::kMcr, kMcrDtrRtsOut2);
  if (comPort.flowSoftware) ComSendByte(kXon);
  comPort.portOpen = true;
}

void ComResetUart() {
  if (!ComPresent(comPort.portNo)) return;
  const uint16_t base = Base();
  for (int i = 0; i < kResetTries && platform::PortIn(base + uart::kLsr) != kLsrIdle; ++i) {
    platform::PortIn(base + uart::kRbr);
  }
  const uint8_t ier = platform::PortIn(base + uart::kIer);
  platform::PortOut(base + uart::kIer, 0);
  for (int i = 0; i < kResetTries && platform::PortIn(base + uart::kIir) != uart::kIirNoInt; ++i) {
    if ((platform::PortIn(base + uart::kIir) & uart::kIirRlsi) == uart::kIirRlsi) {
      platform::PortIn(base + uart::kLsr);
      EndOfInterrupt();
    }
    if ((platform::PortIn(base + uart::kIir) & uart::kIirRdi) == uart::kIirRdi) {
      platform::PortIn(base + uart::kRbr);
      EndOfInterrupt();
    }
    if (platform::PortIn(base + uart::kIir) == uart::kIirMsi) {
      platform::PortIn(base + uart::kMsr);
      EndOfInterrupt();
    }
  }
  platform::PortOut(base + uart::kIer, ier);
}

void ComReceiveInterrupt() {
  platform::DisableInterrupts();
  StoreByte(platform::PortIn(Base() + uart::kRbr));
  EndOfInterrupt();
  platform::EnableInterrupts();
}

void ComReceiveInterruptFlow() {
  platform::DisableInterrupts();
  const uint8_t byte = platform::PortIn(Base() + uart::kRbr);
  if (comPort.flowSoftware && byte == kXoff) {
    comPort.txAllowed = false;
  } else if (comPort.flowSoftware && byte == kXon) {
    comPort.txAllowed = true;
  } else {
    StoreByte(byte);
    if (comPort.rxCount >= kRxHighWater) {
      if (comPort.flowSoftware) ComSendByte(kXoff);
      if (comPort.flowHardware && comPort.rxOpen) SetRts(false);
      comPort.rxOpen = false;
    }
  }
  EndOfInterrupt();
  platform::EnableInterrupts();
}

uint8_t ComReadByte() {
  platform::DisableInterrupts();
  uint8_t result = 0;
  if (comPort.rxCount > 0) {
    result = comPort.rxBuffer[comPort.rxTail];
    comPort.rxTail = Advance(comPort.rxTail);
    --comPort.rxCount;
    platform::NoteProgramActive();  // work done: the key test after it is no idle pass
  }
  if (!comPort.rxOpen && comPort.rxCount == 0) {
    if (comPort.flowSoftware) ComSendByte(kXon);
    if (comPort.flowHardware) SetRts(true);
    comPort.rxOpen = true;
  }
  platform::EnableInterrupts();
  return result;
}

// No time limit on the wait for THRE: the transmitter always empties, and a port with
// no UART reads FFh, whose THRE and CTS bits are set. With flow 'H' a byte goes only
// while CTS is up.
void ComSendByte(uint8_t byte) {
  if (!comPort.txAllowed) return;
  const uint16_t base = Base();
  if (comPort.flowHardware && !ClearToSend(base)) {
    ++comPort.txLost;
    return;
  }
  while (!(platform::PortIn(base + uart::kLsr) & uart::kLsrThre)) {
  }
  platform::PortOut(base + uart::kThr, byte);
}

uint16_t ComCharsWaiting() {
  return comPort.rxCount;
}

bool ComIsOpen() {
  return comPort.portOpen;
}

void ComClose() {
  if (!comPort.portOpen) return;
  const uint16_t base = Base();
  platform::PortOut(base + uart::kIer, 0);
  platform::PortOut(base + uart::kMcr, 0);
  ComResetUart();
  RestoreInterrupt();
  comPort.flowHardware = false;
  comPort.flowSoftware = false;
  RestoreUartState(base);
  platform::EnableInterrupts();
  ComResetUart();
  platform::PortOut(base + uart::kMcr, comPort.savedMcr);
  comPort.portOpen = false;
}
