// The editor works on the whole screen (save slot 2). Its working background and
// foreground numbers live for one visit and carry from one change to the next, so an
// empty background answer reuses the last one; a colour changes only when the
// foreground was answered.
#include "config/colour_editor.h"

#include <array>
#include <string>

#include "config/input_fields.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "platform/pc/console.h"
#include "screen/date_time.h"
#include "screen/primitives.h"

namespace {

inline constexpr uint8_t kSlot = 2;
inline constexpr uint8_t kLegendColumn = 3;
inline constexpr uint8_t kLabelColumn = 19;
inline constexpr std::size_t kLabelWidth = 50;
inline constexpr uint8_t kBackgroundColumn = 44, kForegroundColumn = 47;
inline constexpr uint8_t kAskBackgroundColumn = 50, kAskForegroundColumn = 60;
inline constexpr uint8_t kChoiceColumn = 4, kChoiceRow = 24;
inline constexpr uint8_t kStopColumn = 40;

struct ColourRow {
  uint8_t row;
  const char* label;
};

// In the order of kEditableColours, letters A to I.
constexpr std::array<ColourRow, 9> kRows{{
    {4, "(A) Receive screen :"},
    {6, "(B) Transmit screen:"},
    {8, "(C) Borderlines    :"},
    {10, "(D) Error windows  :"},
    {12, "(E) Status 1       :"},
    {14, "(F) Status 2       :"},
    {16, "(G) Input windows  :"},
    {18, "(H) Delayed text:"},
    {20, "(I) Blinking Effects:"},
}};

constexpr std::array<const char*, 8> kDarkColours{"0=Black", "1=Blue",    "2=Green", "3=Cyan",
                                                  "4=Red",   "5=Magenta", "6=Brown", "7=LightGray"};
constexpr std::array<const char*, 8> kBrightColours{
    " 8=DarkGrey", " 9=LigthBlue",    "10=LigthGreen", "11=LigthCyan",
    "12=LigthRed", "13=LigthMagenta", "14=Yellow",     "15 = White"};

void DrawLegend() {
  WriteAt(kLegendColumn, 2, colours.inputColour, "                 Values of Colors       Bg  Fg");
  for (std::size_t i = 0; i < kDarkColours.size(); ++i) {
    WriteAt(kLegendColumn, uint8_t(3 + i), colours.inputColour, kDarkColours[i]);
  }
  WriteAt(kLegendColumn, 12, colours.errorColour, "Only foreground");
  for (std::size_t i = 0; i < kBrightColours.size(); ++i) {
    WriteAt(kLegendColumn, uint8_t(13 + i), colours.inputColour, kBrightColours[i]);
  }
}

void ChangeColour(std::size_t index, uint16_t& background, uint16_t& foreground) {
  const uint8_t row = kRows[index].row;
  AskInteger(kAskBackgroundColumn, row, background, "Bg", 0, 15);
  AskInteger(kAskForegroundColumn, row, foreground, "Fg", 0, 15);
  if (!inputFields.inputLine.empty()) {
    colours.*kEditableColours[index] = uint8_t(background * 16 + foreground);
  }
}

}  // namespace

Text HexDigitNumber(char digit) {
  if (digit >= 'A' && digit <= 'F') return NumberText(uint32_t(digit - 'A' + 10));
  return Text(std::string_view(&digit, 1));
}

void DrawColourList() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    Text label = kRows[i].label;
    while (label.size() < kLabelWidth) label += ' ';
    WriteAt(kLabelColumn, kRows[i].row, colours.*kEditableColours[i], label);
  }
  platform::console.textAttr = colours.receiveColour;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const uint8_t colour = colours.*kEditableColours[i];
    const Text hex = HexText(colour);
    WriteAt(kBackgroundColumn, kRows[i].row, colour, HexDigitNumber(hex[0]) + ' ');
    WriteAt(kForegroundColumn, kRows[i].row, colour, HexDigitNumber(hex[1]) + ' ');
  }
  WriteAt(kStopColumn, kChoiceRow, colours.blinkColour, "   Stop with  Q   ");
}

void ColourEditor() {
  uint16_t background = 0, foreground = 15;
  installation.coloursChanged = false;
  SaveRect(kSlot, 1, 1, 80, 25);
  const uint8_t column = CursorColumn(), row = CursorRow();
  DrawFrame(1, 1, 80, 25);
  DrawLegend();
  char choice = ' ';
  do {
    DrawColourList();
    AskChoice(kChoiceColumn, kChoiceRow, choice, 32, "Wich one would you change ", "abcdefghiq");
    WriteAt(kStopColumn, kChoiceRow, colours.inputColour, std::string(22, ' '));
    installation.coloursChanged = true;
    if (choice != 'q') ChangeColour(std::size_t(choice - 'a'), background, foreground);
  } while (choice != 'q');
  RestoreRect(kSlot, 1, 1, 80, 25);
  PlaceCursor(column, row);
}
