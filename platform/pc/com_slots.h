// The PC's four COM slots: a UART at each standard base address and interrupt line,
// with its wire (wire.h). Ports and interrupt delivery reach the UARTs through here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/pc/uart8250.h"

namespace platform {

inline constexpr int kComSlots = 4;
// Indexed 1..4 by COM slot; element 0 is unused.
inline constexpr std::array<uint16_t, kComSlots + 1> kComSlotBase{0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<int, kComSlots + 1> kComSlotIrq{0, 4, 3, 4, 3};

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
