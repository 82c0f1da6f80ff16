// The ASCII control characters by their names: the controller's frame bytes, the line
// ends and the keys that are control characters.
#pragma once

#include <cstdint>

inline constexpr uint8_t SOH = 0x01;
inline constexpr uint8_t ETX = 0x03;  // Ctrl-C
inline constexpr uint8_t EOT = 0x04;  // in a data frame: end the link
inline constexpr uint8_t BEL = 0x07;
inline constexpr uint8_t BS = 0x08;
inline constexpr uint8_t TAB = 0x09;
inline constexpr uint8_t LF = 0x0A;
inline constexpr uint8_t CR = 0x0D;
inline constexpr uint8_t DLE = 0x10;
inline constexpr uint8_t ETB = 0x17;
inline constexpr uint8_t SUB = 0x1A;  // Ctrl-Z
inline constexpr uint8_t ESC = 0x1B;
inline constexpr uint8_t DEL = 0x7F;
