#include "sim/line_format.h"

#include <bit>
#include <cstdint>

namespace pk232sim {

namespace {
char WithBit7(char b, bool set) {
  const auto low = static_cast<uint8_t>(b & 0x7F);
  return static_cast<char>(set ? low | 0x80 : low);
}

bool Bit7(const LineFormat& format, char b) {
  const bool odd = std::popcount(static_cast<uint8_t>(b & 0x7F)) % 2 == 1;
  if (format.parity == kParityEven) return odd;
  if (format.parity == kParityOdd) return !odd;
  return true;  // the stop bit
}
}  // namespace

std::string OnLine(const LineFormat& format, std::string_view bytes) {
  std::string out(bytes);
  if (format.wordBits == 8) return out;
  for (char& b : out) b = WithBit7(b, Bit7(format, b));
  return out;
}

std::string FromLine(const LineFormat& format, std::string_view bytes) {
  std::string in(bytes);
  if (format.wordBits == 8) return in;
  for (char& b : in) b = WithBit7(b, false);
  return in;
}

std::string FormatName(const LineFormat& format) {
  const char parity = format.wordBits == 8                ? 'N'
                      : format.parity == kParityEven ? 'E'
                      : format.parity == kParityOdd  ? 'O'
                                                          : 'N';
  return std::to_string(format.wordBits) + parity + "1";
}

}  // namespace pk232sim
