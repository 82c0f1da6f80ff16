// Numbers as the operator types them into a field and as the configuration file holds
// them: a whole number (decimal with an optional sign, or "$" and hexadecimal digits)
// and a decimal number with an optional fraction and exponent. They are parsed here
// rather than by the C library so that the locale's decimal point, "inf", "nan" and
// hexadecimal floats never count. A value is kept exact (a whole part that saturates
// above 16 bits and a flag for a fraction), so that it is compared with its limits
// before any narrowing store.
#pragma once

#include <cstdint>
#include <string_view>

struct ParsedNumber {
  bool ok = false;
  bool negative = false;
  uint32_t whole = 0;     // 65536 stands for any larger value
  bool fraction = false;  // a nonzero fraction follows the whole part
};

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits;
// nothing may follow.
ParsedNumber ParseInteger(std::string_view s);
// Leading blanks, an optional sign, digits with an optional fraction, an optional
// exponent; nothing may follow.
ParsedNumber ParseDecimal(std::string_view s);
// True when the exact value lies within minimum..maximum; a negative value lies below
// every unsigned minimum.
bool WithinRange(const ParsedNumber& n, uint32_t minimum, uint32_t maximum);
