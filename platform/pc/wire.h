// The far side of a UART: what the chip's pins connect to. The Linux tty is one
// implementation, the tests' peer another; the 8250 model knows only this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc/machine.h"

namespace platform {

struct LineSettings {
  uint32_t baud = 9600;  // 115200 / divisor
  uint8_t dataBits = 8;  // 5..8
  char parity = 'N';     // 'N', 'O', 'E', 'M' (mark), 'S' (space)
  uint8_t stopBits = 1;  // 1 or 2 (1.5 is reported as 2)
  bool operator==(const LineSettings&) const = default;
};

// Modem status inputs, as the MSR's upper four bits name them.
struct ModemInputs {
  bool cts = true, dsr = true, ri = false, dcd = true;
};

// A wire is also an event source (machine.h): the tty polls its descriptor, the test
// peer schedules its bytes; Service gathers what arrived for Receive to hand out.
class Wire : public EventSource {
 public:
  // Brings the line up; false when the device is missing, busy or forbidden (the
  // reason is then in Notice()).
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Send(uint8_t byte) = 0;
  virtual void SetLine(const LineSettings& line) = 0;
  // RTS low holds the far side off: the wire takes no byte from the device until it
  // rises, and what comes meanwhile waits there.
  virtual void SetModemLines(bool dtr, bool rts) = 0;
  // CTS is low while the far side takes no bytes (its line, or a device that refuses
  // more); the machine samples these at each wake.
  virtual ModemInputs ReadModemInputs() = 0;
  // Next received byte, if one has arrived (the UART takes one whenever its receive
  // holding register is free).
  virtual bool Receive(uint8_t& byte) = 0;
  // Bytes the wire could not hand to the device since the last call.
  virtual uint32_t TakeLostBytes() { return 0; }
  // Why the last Open failed, for the operator; empty when there is nothing to say.
  virtual std::string Notice() const { return {}; }
  // The host device, for the operator; empty when it has no name.
  virtual std::string Device() const { return {}; }
};

// COM slot 1..4: the wire behind the UART at that slot's base address. By default the
// one the slot's wire maker gives (com_slots.h): on Linux the tty TELVARA_COMn names.
void AttachWire(int comSlot, std::unique_ptr<Wire> wire);
Wire* AttachedWire(int comSlot);
// Detaches every wire and makes the UARTs power-on fresh (tests, program end).
void DetachAllWires();

// The reason a COM port's device could not be opened, once: empty afterwards.
std::string TakeWireNotice(int comSlot);
// Bytes lost at a COM slot since the last call: received ones its UART overran, sent
// ones its wire could not hand to the device.
struct LostBytes {
  uint32_t received = 0, sent = 0;
};
LostBytes TakeLostBytes(int comSlot);

// The device behind the UART at an I/O base address and its state, in the words of the
// notices: "COM1: /dev/ttyUSB0 present", "COM1: /dev/ttyUSB0 missing", "COM1:
// /dev/ttyUSB0 is locked by process 42", "COM1: /dev/ttyUSB0: permission denied".
std::string SerialDeviceState(uint16_t base);

}  // namespace platform
