// The controller's side of the serial line: word length and parity as AWLEN and PARITY
// set them, in force from the next restart. A pseudo-terminal carries 8-bit bytes only,
// so a 7-bit word goes out with its parity bit (or, without parity, the stop bit) in
// bit 7, which is what a computer set to 8 bits without parity reads from such a line;
// of what comes in, a 7-bit controller reads the low 7 bits. An 8-bit word with parity
// would need a ninth bit: it travels as 8 bits without one.
#pragma once

#include <string>
#include <string_view>

namespace pk232sim {

// PARITY as the controller numbers it.
inline constexpr int kParityNone = 0;
inline constexpr int kParityOdd = 1;
inline constexpr int kParityEven = 3;

struct LineFormat {
  int wordBits = 8;  // AWLEN: 7 or 8
  int parity = kParityNone;
};

std::string OnLine(const LineFormat& format, std::string_view bytes);
std::string FromLine(const LineFormat& format, std::string_view bytes);
std::string FormatName(const LineFormat& format);  // "7E1", "8N1"

}  // namespace pk232sim
