#include "config/numbers.h"

#include <algorithm>

#include "base/text.h"

namespace {

// Above every 16-bit value: a whole part that reaches it stands for any larger one.
inline constexpr uint32_t kTooBig = 0x10000;
// Exponents beyond this make a number too big or a pure fraction all the same.
inline constexpr long kExponentLimit = 100000;

int DigitValue(char c, unsigned base) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  if (base == 16 && upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return -1;
}

uint32_t AddDigit(uint32_t value, int digit, unsigned base) {
  return value >= kTooBig ? kTooBig : std::min(value * base + uint32_t(digit), kTooBig);
}

bool TakeSign(std::string_view& s) {
  if (s.empty() || (s[0] != '+' && s[0] != '-')) return false;
  const bool negative = s[0] == '-';
  s.remove_prefix(1);
  return negative;
}

void SkipBlanks(std::string_view& s) {
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
}

// Appends the run of decimal digits at the front of s; gives how many there were.
std::size_t TakeDigits(std::string_view& s, Text& digits) {
  std::size_t n = 0;
  for (; !s.empty() && DigitValue(s[0], 10) >= 0; s.remove_prefix(1), ++n) digits += s[0];
  return n;
}

// "E" or "e", an optional sign and digits; false when the exponent has no digits.
bool TakeExponent(std::string_view& s, long& exponent) {
  if (s.empty() || (s[0] != 'E' && s[0] != 'e')) return true;
  s.remove_prefix(1);
  const bool negative = TakeSign(s);
  std::size_t n = 0;
  for (; !s.empty() && DigitValue(s[0], 10) >= 0; s.remove_prefix(1), ++n) {
    exponent = std::min(exponent * 10 + DigitValue(s[0], 10), kExponentLimit);
  }
  if (negative) exponent = -exponent;
  return n > 0;
}

}  // namespace

ParsedNumber ParseInteger(std::string_view s) {
  ParsedNumber a;
  SkipBlanks(s);
  a.negative = TakeSign(s);
  unsigned base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  std::size_t digits = 0;
  for (; !s.empty() && DigitValue(s[0], base) >= 0; s.remove_prefix(1), ++digits) {
    a.whole = AddDigit(a.whole, DigitValue(s[0], base), base);
  }
  a.ok = digits > 0 && s.empty();
  return a;
}

// The digits are placed exactly by the decimal point the exponent moves.
ParsedNumber ParseDecimal(std::string_view s) {
  ParsedNumber a;
  SkipBlanks(s);
  a.negative = TakeSign(s);
  Text digits;
  const std::size_t wholeDigits = TakeDigits(s, digits);
  std::size_t fractionDigits = 0;
  if (!s.empty() && s[0] == '.') {
    s.remove_prefix(1);
    fractionDigits = TakeDigits(s, digits);
  }
  long exponent = 0;
  if (wholeDigits + fractionDigits == 0 || !TakeExponent(s, exponent) || !s.empty()) return a;
  const long point = long(wholeDigits) + exponent;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int d = DigitValue(digits[i], 10);
    if (long(i) < point) a.whole = AddDigit(a.whole, d, 10);
    if (long(i) >= point && d != 0) a.fraction = true;
  }
  for (long i = long(digits.size()); i < point && a.whole != 0 && a.whole < kTooBig; ++i) {
    a.whole = AddDigit(a.whole, 0, 10);
  }
  a.ok = true;
  return a;
}

bool WithinRange(const ParsedNumber& n, uint32_t minimum, uint32_t maximum) {
  if (n.negative && (n.whole != 0 || n.fraction)) return false;
  return n.whole >= minimum && (n.whole < maximum || (n.whole == maximum && !n.fraction));
}
