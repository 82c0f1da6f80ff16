// One-line fields that ask the operator for a value at a fixed screen position: the
// prompt, the current value in angle brackets, an answer read until it is acceptable or
// empty. The last answer stays in inputLine for the caller to read.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

struct InputFieldState {
  // The operator's last answer: empty for no answer; for AskText the current text when
  // the answer was empty; for AskChoice the key pressed.
  Text inputLine;
};
extern InputFieldState inputFields;
void ResetInputFields();

// The answer (or, when it is empty, the current text) is left in inputLine; letters are
// upper case unless keepCase (a Linux path is case-sensitive).
void AskText(uint8_t column, uint8_t row, std::string_view prompt, std::string_view current,
             bool keepCase = false);
// Decimal with an optional sign, or "$" and hexadecimal digits; at most 4 characters.
void AskInteger(uint8_t column, uint8_t row, uint16_t& field, std::string_view prompt,
                uint16_t minimum, uint16_t maximum);
// Decimal with an optional fraction and exponent, at most 5 characters; the fraction
// is dropped when the value is stored.
void AskSmallNumber(uint8_t column, uint8_t row, uint8_t& field, std::string_view prompt,
                    uint8_t minimum, uint8_t maximum);
void AskNumber(uint8_t column, uint8_t row, uint16_t& field, std::string_view prompt,
               uint16_t minimum, uint16_t maximum);
// caseMask < 0: the key AND -caseMask; > 0: the key OR caseMask; 0: the key as it is.
// Asks until the masked key is one of the allowed characters.
void AskChoice(uint8_t column, uint8_t row, char& field, int caseMask, std::string_view prompt,
               std::string_view allowed);

// Upper-case hexadecimal digits without leading zeros, at least two of them.
Text HexText(uint16_t value);
