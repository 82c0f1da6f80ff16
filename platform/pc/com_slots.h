// The PC's four COM slots: a UART at each standard base address and interrupt line,
// with its wire (wire.h). Ports and interrupt delivery reach the UARTs through here.
#pragma once

#include <cstdint>
#include <memory>

#include "base/com_ports.h"
#include "platform/pc/uart8250.h"

namespace platform {

// Makes the wire a slot gets on first use: the host's device for that COM port. It is
// handed over at power-on; until then a slot has only the wires attached to it.
using WireMaker = std::unique_ptr<Wire> (*)(int comSlot);
void SetWireMaker(WireMaker maker);

// The UART whose eight ports hold port, or nullptr. A slot without a wire first gets
// one from the maker; a wire that is down is tried again at most once a second.
Uart8250* UartAtPort(uint16_t port);
// Lets every UART take its wire's next byte into a free receive holding register.
void PullSerialInput();

}  // namespace platform
