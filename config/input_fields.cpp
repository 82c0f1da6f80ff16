// The fields share one loop: prompt, read a line, parse, check, ask again unless the
// answer was acceptable or empty. A prompt that reads a line first clears the rest of
// its line inside the window, so that a refused answer never shows through the next.
#include "config/input_fields.h"

#include <optional>

#include "config/numbers.h"
#include "platform/pc/console.h"
#include "screen/date_time.h"
#include "screen/keys.h"
#include "screen/primitives.h"

InputFieldState inputFields;

void ResetInputFields() {
  inputFields = InputFieldState{};
}

namespace {

inline constexpr std::size_t kIntegerLength = 4;
inline constexpr std::size_t kNumberLength = 5;

Text PromptForm(std::string_view prompt, std::string_view current) {
  return Text(prompt) + " <" + current + ">?";
}

// Blank cells up to the window's right edge, written in place so that the window never
// scrolls, then the prompt at the field's position.
void WritePrompt(uint8_t column, uint8_t row, std::string_view form) {
  const int right = platform::console.windowRight;
  PlaceCursor(column, row);
  if (right >= column) WriteInPlace(Text(std::string(size_t(right - column + 1), ' ')));
  PlaceCursor(column, row);
  platform::ConsoleWrite(form);
}

// The loop of the numeric fields: the whole part of the accepted value, or nothing
// when the answer was empty.
std::optional<uint32_t> AskValue(uint8_t column, uint8_t row, std::string_view promptForm,
                                 ParsedNumber (*parse)(std::string_view), std::size_t lengthLimit,
                                 uint32_t minimum, uint32_t maximum) {
  const Text& answer = inputFields.inputLine;
  for (;;) {
    WritePrompt(column, row, promptForm);
    ShowCursor();
    ReadLine(inputFields.inputLine);
    HideCursor();
    if (answer.empty()) return std::nullopt;
    const ParsedNumber a = parse(answer);
    if (a.ok && WithinRange(a, minimum, maximum) && answer.size() <= lengthLimit) return a.whole;
  }
}

uint8_t ApplyCaseMask(uint8_t key, int caseMask) {
  if (caseMask < 0) return uint8_t(key & -caseMask);
  if (caseMask > 0) return uint8_t(key | caseMask);
  return key;
}

}  // namespace

void AskText(uint8_t column, uint8_t row, std::string_view prompt, std::string_view current,
             bool keepCase) {
  WritePrompt(column, row, PromptForm(prompt, current));
  ShowCursor();
  ReadLine(inputFields.inputLine, keepCase);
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

// An extended key is read whole (as 0), so that its scan code is never taken for a choice.
void AskChoice(uint8_t column, uint8_t row, char& field, int caseMask, std::string_view prompt,
               std::string_view allowed) {
  const Text form = PromptForm(prompt, std::string_view(&field, 1));
  for (;;) {
    PlaceCursor(column, row);
    platform::ConsoleWrite(form);
    ShowCursor();
    const uint8_t key = ReadWholeKey().ch;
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
