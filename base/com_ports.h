// The PC's COM ports as the BIOS finds them: the base address and interrupt line of
// COM1 to COM4. COM1 and COM3 share IRQ 4, COM2 and COM4 IRQ 3.
#pragma once

#include <array>
#include <cstdint>

namespace com_ports {
inline constexpr int kCount = 4;
// Indexed 1..4 by COM port number; element 0 is unused.
inline constexpr std::array<uint16_t, kCount + 1> kBase{0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr std::array<uint8_t, kCount + 1> kIrq{0, 4, 3, 4, 3};
}  // namespace com_ports
