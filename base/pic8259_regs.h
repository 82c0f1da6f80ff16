// The PC/AT's pair of 8259A interrupt controllers as the datasheet and the BIOS name
// them: the ports, the vector bases the BIOS programs, the command words' bits. The
// PC's serial driver programs the controllers with these names and the platform's
// model answers to them.
#pragma once

#include <cstdint>

namespace pic {
inline constexpr uint16_t kMasterCommand = 0x20;
inline constexpr uint16_t kMasterData = 0x21;  // IMR
inline constexpr uint16_t kSlaveCommand = 0xA0;
inline constexpr uint16_t kSlaveData = 0xA1;  // IMR
inline constexpr int kCascadeIrq = 2;         // the master's input the slave drives
inline constexpr uint8_t kMasterVectorBase = 0x08;
inline constexpr uint8_t kSlaveVectorBase = 0x70;

// Command-port bytes: bit 4 marks ICW1, else bit 3 marks OCW3, else the byte is OCW2.
inline constexpr uint8_t kIcw1 = 0x10;
inline constexpr uint8_t kOcw3 = 0x08;
inline constexpr uint8_t kOcw3ReadRegister = 0x02;  // RR: the next read selects by RIS
inline constexpr uint8_t kOcw3ReadIsr = 0x01;       // RIS: read ISR rather than IRR
inline constexpr uint8_t kOcw2Level = 0x07;         // L2-L0
inline constexpr uint8_t kOcw2CommandBits = 0xE0;   // R, SL, EOI
inline constexpr uint8_t kOcw2Rotate = 0x80;        // R
inline constexpr uint8_t kOcw2NonSpecificEoi = 0x20;
inline constexpr uint8_t kOcw2SpecificEoi = 0x60;
inline constexpr uint8_t kOcw2RotateNonSpecificEoi = 0xA0;
inline constexpr uint8_t kOcw2SetPriority = 0xC0;  // level L becomes the lowest
inline constexpr uint8_t kOcw2RotateSpecificEoi = 0xE0;
inline constexpr uint8_t kEoi = kOcw2NonSpecificEoi;

inline constexpr int kIrqCount = 16;  // IRQ 0-7 on the master, 8-15 on the slave

// The vector the BIOS's initialisation gives an IRQ.
constexpr uint8_t IrqVector(int irq) {
  return uint8_t(irq < 8 ? kMasterVectorBase + irq : kSlaveVectorBase + irq - 8);
}
// The IRQ's bit in its controller's mask register (IMR) and request registers.
constexpr uint8_t IrqMask(int irq) {
  return uint8_t(1u << (irq & 7));
}
}  // namespace pic
