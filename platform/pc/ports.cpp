// The PC's port decoder: the interrupt controllers and the COM UARTs; nothing else
// answers (FFh). Events are delivered at port I/O, as an interrupt on the PC would be
// taken between two instructions; inside an interrupt handler nothing can be taken, so
// its port I/O (several accesses per received byte) costs no look at the host.
#include "platform/pc/ports.h"

#include "platform/pc/com_slots.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/pic8259.h"

namespace platform {

uint8_t PortIn(uint16_t port) {
  if (!InInterruptHandler()) Pump(0);
  if (IsPicPort(port)) return PicPortIn(port);
  if (Uart8250* uart = UartAtPort(port)) return uart->Read(port & (uart::kRegisterCount - 1));
  return uart::kAbsent;
}

void PortOut(uint16_t port, uint8_t value) {
  if (!InInterruptHandler()) Pump(0);
  if (IsPicPort(port)) {
    PicPortOut(port, value);
  } else if (Uart8250* uart = UartAtPort(port)) {
    uart->Write(port & (uart::kRegisterCount - 1), value);
  }
  // A write may unmask a line, end an interrupt or enable a source.
  DeliverInterrupts();
}

}  // namespace platform
