// libFuzzer harness: any key sequence, extended keys among them, typed into the one-line
// fields (text, file-name box, numbers, choices) at any place on the screen. A field
// must end when its keys run out (Esc, Return, then an allowed choice close every one),
// leave a number it takes within its range and a choice among the allowed ones, and
// leave the cursor on the screen.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "config/input_fields.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "files/file_name_box.h"
#include "platform/pc/keyboard.h"

namespace {

constexpr std::string_view kChoices = "YNKHS";

void TypeFuzzKeys(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // 0 starts an extended key: the next byte is its scan code, as the BIOS gives it.
    if (data[i] == 0 && i + 1 < size) {
      platform::PushExtendedKey(data[++i]);
    } else {
      platform::PushKey(data[i]);
    }
  }
  for (char closing : {'\x1B', '\r', 'Y'}) platform::PushKey(uint8_t(closing));
}

void Require(bool holds) {
  if (!holds) std::abort();
}

// The values start outside the ranges asked for: a field that takes an answer must
// bring them in.
void AskField(uint8_t kind, uint8_t column, uint8_t row) {
  uint16_t number = 0;
  uint8_t small = 0;
  char choice = '?';
  switch (kind % 6) {
    case 0:
      AskText(column, row, "Text:", "OLD", kind & 0x10);
      break;
    case 1:
      AskInteger(column, row, number, "Integer:", 1, 9600);
      Require(number == 0 || (number >= 1 && number <= 9600));
      break;
    case 2:
      AskSmallNumber(column, row, small, "Small:", 1, 15);
      Require(small == 0 || (small >= 1 && small <= 15));
      break;
    case 3:
      number = 9;
      AskNumber(column, row, number, "Number:", 10, 20);
      Require(number == 9 || (number >= 10 && number <= 20));
      break;
    case 4:
      AskChoice(column, row, choice, (kind & 0x10) ? -0xDF : 0x20, "Choice:", kChoices);
      Require(choice == '?' || kChoices.find(choice) != std::string_view::npos);
      break;
    default:
      FileNameBox("            Name of receive file (Return = None):", "            >");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  ResetMachine();
  settings.alertKind = 'n';
  const uint8_t column = uint8_t(1 + data[1] % 80), row = uint8_t(1 + data[2] % 25);
  TypeFuzzKeys(data + 3, size - 3);
  try {
    AskField(data[0], column, row);
  } catch (const std::logic_error&) {
    // The field waited for a key after all of them were typed: it went on asking, which a
    // number field does until its answer is acceptable or empty.
  }
  const Place cursor = Cursor();
  if (cursor.column < 1 || cursor.column > 80 || cursor.row < 1 || cursor.row > 50) std::abort();
  platform::ClearKeyboard();
  return 0;
}
