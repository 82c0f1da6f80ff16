// Items are read as whole keys, so an extended key (an arrow, a function key) is no
// letter and chooses nothing. A value is cut short of the next item rather than written
// over it. Leaving with Esc while no port is present would leave the program
// deaf, so the exit confirmation of ALT-X comes instead; "Y" ends the program.
#include "config/installation_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "base/ascii.h"
#include "config/colour_editor.h"
#include "config/config_file.h"
#include "config/input_fields.h"
#include "config/settings.h"
#include "screen/centred_box.h"
#include "link/alerts.h"
#include "link/controller_startup.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/wire.h"
#include "screen/date_time.h"
#include "screen/keys.h"
#include "screen/leave_program.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scrollback/scrollback_store.h"
#include "serial/com_port.h"
#include "serial/port_flow.h"

InstallationState installation;

void ResetInstallation() {
  installation = InstallationState{};
}

namespace {

inline constexpr uint8_t kSlot = 3;
inline constexpr uint8_t kInsideLeft = 3, kInsideTop = 2, kInsideRight = 78, kInsideBottom = 22;
inline constexpr uint8_t kAskColumn = 4, kAskRow = 22, kAskWidth = 71;
inline constexpr uint8_t kStopColumn = 41, kStopRow = 21, kStopWidth = 20;
inline constexpr uint8_t kDeviceColumn = 4, kDeviceRow = 19, kDeviceWidth = 54;
inline constexpr uint16_t kHighestComBase = 65528;
inline constexpr uint16_t kRefusalMs = 2000;

struct FixedText {
  uint8_t column, row;
  uint8_t ColourSet::*colour;
  const char* text;
};

constexpr std::array<FixedText, 32> kFixedTexts{{
    {17, 2, &ColourSet::inputColour, " TELVARA V 1.15  Installation of new parameters "},
    {6, 4, &ColourSet::errorColour, " COMx-Hardware  Serial parameters      Screen "},
    {60, 4, &ColourSet::errorColour, " Delay times "},
    {60, 11, &ColourSet::errorColour, " Scrollbackbuffer"},
    {60, 14, &ColourSet::errorColour, " Bell or Morse "},
    {60, 17, &ColourSet::errorColour, " Calls "},
    {7, 6, &ColourSet::inputColour, "COM  Adr  IRQ"},
    {23, 15, &ColourSet::errorColour, " Editor "},
    {23, 17, &ColourSet::errorColour, " AAB "},
    {45, 14, &ColourSet::errorColour, " Save "},
    {45, 15, &ColourSet::inputColour, ".CFG File "},
    {7, 17, &ColourSet::errorColour, " DiskLog "},
    {8, 8, &ColourSet::inputColour, "1"},
    {8, 10, &ColourSet::inputColour, "2"},
    {8, 12, &ColourSet::inputColour, "3"},
    {8, 14, &ColourSet::inputColour, "4"},
    {8, 16, &ColourSet::inputColour, "V24-COMx:"},
    {24, 6, &ColourSet::inputColour, "Baudrate  :"},
    {24, 8, &ColourSet::inputColour, "Wordlength:"},
    {24, 10, &ColourSet::inputColour, "Parity    :"},
    {24, 12, &ColourSet::inputColour, "Stopbits  :"},
    {45, 6, &ColourSet::inputColour, "Change"},
    {45, 7, &ColourSet::inputColour, "COLORS"},
    {45, 9, &ColourSet::inputColour, "BIOS/RAM:"},
    {45, 11, &ColourSet::inputColour, "CGAWrite:"},
    {61, 6, &ColourSet::inputColour, "DISPLAY/ms  :"},
    {61, 7, &ColourSet::inputColour, "Char /ms  :"},
    {61, 8, &ColourSet::inputColour, "Lines /ms :"},
    {61, 12, &ColourSet::inputColour, "Bytes     :"},
    {61, 15, &ColourSet::inputColour, "Allowed   :"},
    {61, 16, &ColourSet::inputColour, "Frequency :"},
    {4, 20, &ColourSet::inputColour, "Choice from a...y your Parameter."},
}};

struct ItemLetter {
  char letter;
  uint8_t column, row;
};

constexpr std::array<ItemLetter, 24> kItemLetters{{
    {'a', 6, 8},  {'b', 6, 10},  {'c', 6, 12},  {'d', 6, 14},  {'e', 6, 16},  {'f', 6, 18},
    {'g', 22, 6}, {'h', 22, 8},  {'i', 22, 10}, {'j', 22, 12}, {'k', 22, 16}, {'l', 22, 18},
    {'m', 43, 7}, {'n', 43, 9},  {'o', 43, 11}, {'p', 43, 15}, {'q', 59, 6},  {'r', 59, 7},
    {'s', 59, 8}, {'u', 59, 12}, {'v', 59, 15}, {'w', 59, 16}, {'x', 59, 18}, {'y', 59, 19},
}};

Text Letter(char c) {
  return Text(std::string_view(&c, 1));
}

// Where an item's value stands, how many columns are blanked first, and the value.
struct ItemValue {
  char letter;
  uint8_t column, row, blanked;
  Text (*value)();
};

constexpr std::array<ItemValue, 26> kItemValues{{
    {'a', 11, 8, 5, [] { return HexText(settings.comBase[1]); }},
    {'a', 18, 8, 3, [] { return NumberText(settings.comIrq[1]); }},
    {'b', 11, 10, 5, [] { return HexText(settings.comBase[2]); }},
    {'b', 18, 10, 3, [] { return NumberText(settings.comIrq[2]); }},
    {'c', 11, 12, 5, [] { return HexText(settings.comBase[3]); }},
    {'c', 18, 12, 3, [] { return NumberText(settings.comIrq[3]); }},
    {'d', 11, 14, 5, [] { return HexText(settings.comBase[4]); }},
    {'d', 18, 14, 3, [] { return NumberText(settings.comIrq[4]); }},
    {'e', 18, 16, 0, [] { return NumberText(settings.comPort); }},
    {'f', 8, 18, 3, [] { return settings.diskLog; }},
    {'g', 35, 6, 5, [] { return NumberText(settings.baudRate); }},
    {'h', 35, 8, 0, [] { return NumberText(settings.wordLength); }},
    {'i', 35, 10, 0, [] { return Letter(settings.parity); }},
    {'j', 35, 12, 0, [] { return NumberText(settings.stopBits); }},
    {'k', 24, 16, 20, [] { return settings.editorPath; }},
    {'l', 24, 18, 20, [] { return settings.autoAnswerBack; }},
    {'n', 54, 9, 0, [] { return Letter(settings.videoAccess); }},
    {'o', 54, 11, 0, [] { return Letter(settings.cgaSnow); }},
    {'q', 72, 6, 5, [] { return NumberText(settings.errorDisplayTime); }},
    {'r', 72, 7, 5, [] { return NumberText(settings.charDelay); }},
    {'s', 72, 8, 5, [] { return NumberText(settings.lineDelay); }},
    {'u', 72, 12, 5, [] { return NumberText(settings.scrollbackSize); }},
    {'v', 72, 15, 5, [] { return Letter(settings.alertKind); }},
    {'w', 72, 16, 5, [] { return NumberText(settings.alertFrequency); }},
    {'x', 61, 18, 5, [] { return settings.myCall; }},
    {'y', 61, 19, 5, [] { return settings.mySelcall; }},
}};

// A value stops a blank short of the next letter or text on its row, or of the frame,
// so that a long path or call never covers another item.
std::size_t RoomFor(const ItemValue& item) {
  int next = kInsideRight + 2;
  for (const ItemLetter& l : kItemLetters) {
    if (l.row == item.row && l.column > item.column) next = std::min<int>(next, l.column);
  }
  for (const FixedText& t : kFixedTexts) {
    if (t.row == item.row && t.column > item.column) next = std::min<int>(next, t.column);
  }
  return std::size_t(next - 1 - item.column);
}

void ShowValue(const ItemValue& item) {
  BlankField(item.column, item.row, item.blanked);
  const Text value = item.value();
  WriteAt(item.column, item.row, colours.dialogColour, value.view().substr(0, RoomFor(item)));
}

// The middle of a text too long for its place gives way, so both ends stay readable.
Text Elided(std::string_view text, std::size_t width) {
  if (text.size() <= width) return Text(text);
  const std::size_t head = (width - 3) / 2, tail = width - 3 - head;
  return Text(text.substr(0, head)) + "..." + text.substr(text.size() - tail);
}

// Which tty item "e" selects on Linux, and whether it can be had.
void ShowPortDevice() {
  const uint8_t port = settings.comPort;
  const bool valid = port >= 1 && port <= kComPorts;
  const std::string state =
      valid ? platform::SerialDeviceState(settings.comBase[port]) : std::string();
  BlankField(kDeviceColumn, kDeviceRow, kDeviceWidth);
  WriteAt(kDeviceColumn, kDeviceRow, colours.dialogColour, Elided(state, kDeviceWidth));
}

void DrawScreen() {
  platform::console.textAttr = colours.dialogColour;
  DrawFrame(2, 1, 79, 23);
  HideCursor();
  for (const FixedText& t : kFixedTexts) WriteAt(t.column, t.row, colours.*t.colour, t.text);
  for (const ItemLetter& l : kItemLetters) {
    WriteAt(l.column, l.row, colours.dialogColour, Letter(l.letter));
  }
  for (char letter = 'a'; letter <= 'y'; ++letter) ShowInstallationValue(letter);
}

void InsideWindow() {
  platform::Window(kInsideLeft, kInsideTop, kInsideRight, kInsideBottom);
  platform::console.textAttr = colours.dialogColour;
}

void BlankAnswerLine() {
  BlankField(kAskColumn, kAskRow, kAskWidth);
}

void ComHardware(uint8_t n) {
  AskInteger(kAskColumn, kAskRow, settings.comBase[n], "Baseadress COM" + NumberText(n) + " ", 0,
             kHighestComBase);
  BlankAnswerLine();
  AskSmallNumber(kAskColumn, kAskRow, settings.comIrq[n], "IRQ COM" + NumberText(n) + " ",
                 kLowestComIrq, kHighestComIrq);
  ComSetPort(n, settings.comBase[n], settings.comIrq[n]);
}

// A port that is not present is refused and the old number stays. With no present port
// at all the question comes again, until a present one is typed or the answer is empty.
void ChoosePort() {
  const uint8_t old = settings.comPort;
  for (;;) {
    AskSmallNumber(kAskColumn, kAskRow, settings.comPort, "COM-Port (1-4) ", 1, kComPorts);
    if (ComPresent(settings.comPort)) return;
    HideCursor();
    BlankAnswerLine();
    Alert("P");
    PlaceCursor(kAskColumn, kAskRow);
    platform::ConsoleWrite("COM" + NumberText(settings.comPort) + " NOT installed!");
    WaitKeyOrTimeout(kRefusalMs);
    BlankAnswerLine();
    settings.comPort = old;
    ShowCursor();
    if (ComPresent(old) || inputFields.inputLine.empty()) return;
  }
}

// Asks with AskText until the answer is "ON" or "OFF".
void AskOnOff(std::string_view prompt, Text& field) {
  do {
    AskText(kAskColumn, kAskRow, prompt, field);
    field = inputFields.inputLine;
  } while (field != "ON" && field != "OFF");
}

void AskEditor() {
  AskText(kAskColumn, kAskRow, "Path AND name of Editor", settings.editorPath, true);
  settings.editorPath = inputFields.inputLine;
  settings.editorCommand = "/c " + settings.editorPath;
}

void AskCallText(std::string_view prompt, Text& field) {
  AskText(kAskColumn, kAskRow, prompt, field);
  field = inputFields.inputLine;
}

void Save() {
  SaveConfiguration();
  InsideWindow();
}

// The store starts empty even when the answer was empty and the size stays.
void ScrollbackSize() {
  AskNumber(kAskColumn, kAskRow, settings.scrollbackSize,
            "Number off bytes for scrollback buffer (4096-65535) ", 4096, 65535);
  FreeScrollback();
  AllocateScrollback();
}

void CarryOut(char choice) {
  if (choice >= 'A' && choice <= 'D') return ComHardware(uint8_t(choice - 'A' + 1));
  switch (choice) {
    case 'E':
      return ChoosePort();
    case 'F':
      return AskOnOff("Logbook on disk ON or OFF", settings.diskLog);
    case 'G':
      return AskNumber(kAskColumn, kAskRow, settings.baudRate, "Baudrate ", 1, 9600);
    case 'H':
      return AskSmallNumber(kAskColumn, kAskRow, settings.wordLength, "Wordlength (5-8)", 5, 8);
    case 'I':
      return AskChoice(kAskColumn, kAskRow, settings.parity, 32,
                       "Parity (\"e\"ven,\"o\"dd,\"n\"one)", "eon");
    case 'J':
      return AskSmallNumber(kAskColumn, kAskRow, settings.stopBits, "Number of stopbits (1,2)", 1,
                            2);
    case 'K':
      return AskEditor();
    case 'L':
      return AskOnOff("Automatic Answer Back ON or OFF", settings.autoAnswerBack);
    case 'M':
      ColourEditor();
      return InsideWindow();
    case 'N':
      return AskChoice(kAskColumn, kAskRow, settings.videoAccess, -223,
                       "Use of <B>IOS or Video<R>AM", "RB");
    case 'O':
      return AskChoice(kAskColumn, kAskRow, settings.cgaSnow, 32, "Snow with CGA y/n", "yn");
    case 'P':
      return Save();
    case 'Q':
      return AskNumber(kAskColumn, kAskRow, settings.errorDisplayTime,
                       "Display time for Error windows", 1, 65535);
    case 'R':
      return AskNumber(kAskColumn, kAskRow, settings.charDelay, "Delay time for char ", 0, 65535);
    case 'S':
      return AskNumber(kAskColumn, kAskRow, settings.lineDelay, "Delay time for lines ", 0, 65535);
    case 'U':
      return ScrollbackSize();
    case 'V':
      return AskChoice(kAskColumn, kAskRow, settings.alertKind, 32, "Bell or Morse (b m or n)",
                       "bmn");
    case 'W':
      return AskNumber(kAskColumn, kAskRow, settings.alertFrequency, "Frequency ", 0, 4000);
    case 'X':
      return AskCallText("Your Call ", settings.myCall);
    case 'Y':
      return AskCallText("Your Selcall ", settings.mySelcall);
    default:
      return;
  }
}

void OpenPresentPort() {
  if (!ComPresent(settings.comPort)) return;
  ComOpen(settings.comPort, settings.baudRate, settings.wordLength, settings.parity,
          settings.stopBits, PortFlow());
  DrawStatusLine();
  InsideWindow();
}

// Esc leaves with a present port; with none, only "Y" to the exit confirmation does.
bool Leaves(char choice) {
  if (choice != ESC) return false;
  if (ComIsOpen()) return true;
  OpenExitConfirmation();
  const uint8_t key = ReadWholeKey().ch;
  CloseCentredBox();
  if (std::toupper(key) == 'Y') LeaveProgram();
  InsideWindow();
  return false;
}

char ReadChoice() {
  WriteAt(kStopColumn, kStopRow, colours.blinkColour, " Stop with  ESC. ");
  BlankAnswerLine();
  WriteAt(kAskColumn, kAskRow, colours.dialogColour, "Your choice :");
  ShowCursor();
  const char choice = char(std::toupper(ReadWholeKey().ch));
  HideCursor();
  BlankField(kStopColumn, kStopRow, kStopWidth);
  return choice;
}

}  // namespace

void ShowInstallationValue(char letter) {
  const char lower = char(std::tolower(uint8_t(letter)));
  for (const ItemValue& item : kItemValues) {
    if (item.letter == lower) ShowValue(item);
  }
  if (lower == 'e') ShowPortDevice();
}

void InstallationScreen() {
  installation.coloursChanged = false;
  const uint8_t column = CursorColumn(), row = CursorRow();
  SaveRect(kSlot, 1, 1, 80, 24);
  HideCursor();
  DrawScreen();
  char choice = 0;
  do {
    ComClose();
    choice = ReadChoice();
    CarryOut(choice);
    // The whole screen rather than the one value: an answer longer than its row wraps
    // below the window and scrolls the inside of the frame, items and all.
    DrawScreen();
    OpenPresentPort();
    ShowPortDevice();
  } while (!Leaves(choice));
  RestoreRect(kSlot, 1, 1, 80, 24);
  PlaceCursor(column, row);
  if (installation.coloursChanged) {
    ApplyTextMode();
    platform::Window(2, 2, 79, 17);
    platform::console.textAttr = colours.receiveColour;
    platform::ClrScr();
    platform::Window(2, 19, 79, 23);
    platform::console.textAttr = colours.transmitColour;
    platform::ClrScr();
  }
  if (platform::KeyPressed()) inputFields.inputLine = Letter(char(ReadWholeKey().ch));
}

void ConfigureSilentController() {
  InstallationScreen();
  // The screen cleared its panes for new colours; the frame around them comes back too.
  if (installation.coloursChanged) {
    DrawTerminalScreen();
    ShowOwnCallItem(statusState.ownCallItem);
  }
}

// The port was closed while the screen waited: the device may have gone and come back
// with a controller that restarted, or another port has been chosen. A changed own call
// or SELCALL reaches the controller then, not at the next start.
void ConfigureKey() {
  if (linkStatus.linkState != LinkState::kStandby) return;
  const Text ownCall = settings.myCall, selcall = settings.mySelcall;
  InstallationScreen();
  WakeSilentController();
  SendChangedCalls(ownCall, selcall);
  DrawStatusLine();
  if (installation.coloursChanged) {
    DrawTerminalScreen();
    ShowOwnCallItem(statusState.ownCallItem);
  }
  ShowDate();
  statusState.timeNow = TimeText();
  WriteAt(22, 1, colours.borderColour, " " + statusState.timeNow + " ");
  statusState.timeShown = statusState.timeNow;
  PlaceCursor(panes.transmitCursor.column, panes.transmitCursor.row);
}
