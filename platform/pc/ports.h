// Port I/O. Addresses decode to the devices of the machine: the two 8259 interrupt
// controllers (20h/21h, A0h/A1h) and the 8250 UARTs at the COM base addresses.
// Unclaimed ports read FFh.
#pragma once

#include <cstdint>

namespace platform {

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

}  // namespace platform
