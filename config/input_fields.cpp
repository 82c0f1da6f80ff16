// The fields share one loop: prompt, read a line, parse, check, ask again unless the
// answer was acceptable or empty. Answers are parsed here rather than by the C library
// so that the locale's decimal point, "inf", "nan" and hexadecimal floats never count.
// Numbers are kept exact (a whole part that saturates above 16 bits and a flag for a
// fraction), so that a value is compared with its limits before any narrowing store.
#include "config/input_fields.h"

#include <algorithm>
#include <optional>

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "screen/date_time.h"
#include "screen/primitives.h"

InputFieldState inputFields;

namespace {

inline constexpr std::size_t kIntegerLength = 4;
inline constexpr std::size_t kNumberLength = 5;
// Above every 16-bit value: a whole part that reaches it stands for any larger one.
inline constexpr uint32_t kTooBig = 0x10000;
// Exponents beyond this make a number too big or a pure fraction all the same.
inline constexpr long kExponentLimit = 100000;

// A parsed answer: its sign, its whole part and whether a nonzero fraction follows.
struct Answer {
  bool ok = false;
  bool negative = false;
  uint32_t whole = 0;
  bool fraction = false;
};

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

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits.
Answer ParseInteger(std::string_view s) {
  Answer a;
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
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

// Leading blanks, an optional sign, digits with an optional fraction, an optional
// exponent. The digits are placed exactly by the decimal point the exponent moves.
Answer ParseDecimal(std::string_view s) {
  Answer a;
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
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

// Compares the exact value; a negative value lies below every unsigned minimum.
bool WithinRange(const Answer& a, uint32_t minimum, uint32_t maximum) {
  if (a.negative && (a.whole != 0 || a.fraction)) return false;
  return a.whole >= minimum && (a.whole < maximum || (a.whole == maximum && !a.fraction));
}

Text PromptForm(std::string_view prompt, std::string_view current) {
  return Text(prompt) + " <" + current + ">?";
}

// The loop of the numeric fields: the whole part of the accepted value, or nothing
// when the answer was empty.
std::optional<uint32_t> AskValue(uint8_t column, uint8_t row, std::string_view promptForm,
                                 Answer (*parse)(std::string_view), std::size_t lengthLimit,
                                 uint32_t minimum, uint32_t maximum) {
  const Text& answer = inputFields.inputLine;
  for (;;) {
    PlaceCursor(column, row);
    platform::ConsoleWrite(promptForm);
    ShowCursor();
    ReadLine(inputFields.inputLine);
    HideCursor();
    if (answer.empty()) return std::nullopt;
    const Answer a = parse(answer);
    if (a.ok && WithinRange(a, minimum, maximum) && answer.size() <= lengthLimit) return a.whole;
  }
}

uint8_t ApplyCaseMask(uint8_t key, int caseMask) {
  if (caseMask < 0) return uint8_t(key & -caseMask);
  if (caseMask > 0) return uint8_t(key | caseMask);
  return key;
}

}  // namespace

void AskText(uint8_t column, uint8_t row, std::string_view prompt, std::string_view current) {
  PlaceCursor(column, row);
  platform::ConsoleWrite(PromptForm(prompt, current));
  ShowCursor();
  ReadLine(inputFields.inputLine);
  if (inputFields.inputLine.empty()) inputFields.inputLine = current;
  HideCursor();
}

void AskInteger(uint8_t column, uint8_t row, uint16_t& field, std::string_view prompt,
                uint16_t minimum, uint16_t maximum) {
  const Text form = Text(prompt) + " >? ";
  const auto value = AskValue(column, row, form, ParseInteger, kIntegerLength, minimum, maximum);
  if (value) field = uint16_t(*value);
}

void AskSmallNumber(uint8_t column, uint8_t row, uint8_t& field, std::string_view prompt,
                    uint8_t minimum, uint8_t maximum) {
  const Text form = PromptForm(prompt, NumberText(field));
  const auto value = AskValue(column, row, form, ParseDecimal, kNumberLength, minimum, maximum);
  if (value) field = uint8_t(*value);
}

void AskNumber(uint8_t column, uint8_t row, uint16_t& field, std::string_view prompt,
               uint16_t minimum, uint16_t maximum) {
  const Text form = PromptForm(prompt, NumberText(field));
  const auto value = AskValue(column, row, form, ParseDecimal, kNumberLength, minimum, maximum);
  if (value) field = uint16_t(*value);
}

// An extended key is read whole, so that its scan code is never taken for a choice.
void AskChoice(uint8_t column, uint8_t row, char& field, int caseMask, std::string_view prompt,
               std::string_view allowed) {
  const Text form = PromptForm(prompt, std::string_view(&field, 1));
  for (;;) {
    PlaceCursor(column, row);
    platform::ConsoleWrite(form);
    ShowCursor();
    const uint8_t key = platform::ReadKey();
    if (key == 0) platform::ReadKey();
    inputFields.inputLine.clear();
    inputFields.inputLine += char(key);
    HideCursor();
    const char choice = char(ApplyCaseMask(key, caseMask));
    if (key != 0 && allowed.find(choice) != std::string_view::npos) {
      field = choice;
      return;
    }
  }
}

Text HexText(uint16_t value) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  Text digits;
  do {
    digits = kHexDigits[value % 16] + digits;
    value = uint16_t(value / 16);
  } while (value != 0);
  return digits.size() < 2 ? '0' + digits : digits;
}
