// The list box is modal: it waits for Esc, Space or the digit of an offered entry and
// ignores every other key, an extended key with its scan code. The connect command is
// sent without waiting for the controller; the next status shows the call under way.
#include "files/call_list.h"

#include <algorithm>

#include "base/ascii.h"
#include "config/input_fields.h"
#include "config/settings.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/primitives.h"

CallListState calls;

void ResetCallList() {
  calls = CallListState{};
}

namespace {

inline constexpr std::string_view kCallListFile = "TELVARA.CAL";
inline constexpr uint64_t kMaxCallListBytes = 1 << 20;

namespace box {
inline constexpr uint8_t kSlot = 4;
inline constexpr uint8_t kLeft = 30, kTop = 3, kRight = 50, kBottom = 16;
inline constexpr uint8_t kPromptColumn = 32, kPromptRow = 15;
}  // namespace box

namespace partnerBox {
inline constexpr uint8_t kSlot = 2;
inline constexpr uint8_t kLeft = 1, kTop = 10, kRight = 80, kBottom = 14;
inline constexpr uint8_t kAskColumn = 10, kAskRow = 12;
}  // namespace partnerBox

int OfferedCount() {
  return std::min<int>(calls.callCount, kMaxCalls);
}

// Entry i on row i of the box: two blanks, i right-aligned in two, three blanks, call.
void ShowEntries() {
  for (int i = 1; i <= OfferedCount(); ++i) {
    const Text number = NumberText(uint32_t(i));
    Text line = "  ";
    if (number.size() < 2) line += ' ';
    platform::GotoXY(1, i);
    platform::ConsoleWrite(line + number + "   " + calls.callList[i]);
  }
}

// 0 for Esc or Space, otherwise the number of the chosen entry.
int ReadEntryNumber() {
  for (;;) {
    const uint8_t key = platform::ReadKey();
    if (key == 0) {
      platform::ReadKey();
      continue;
    }
    if (key == ESC || key == ' ') return 0;
    if (key >= '1' && key < '1' + OfferedCount()) return key - '0';
  }
}

}  // namespace

// Every line is a call (the first nine are offered) except an empty last line, which
// is what follows the final line end of a file of n calls read as n + 1 lines. A read
// failure ends the list there. A file far larger than any call list is not read to its
// end and counts as not there.
void LoadCallList() {
  for (PString<8>& call : calls.callList) call.clear();
  calls.callCount = 0;
  platform::TextFile file;
  platform::Assign(file, kCallListFile);
  file.readLimit = kMaxCallListBytes;
  if (platform::Reset(file) != 0) return;
  int lines = 0;
  bool lastEmpty = false;
  Text line;
  do {
    if (platform::ReadLn(file, line) != 0) break;
    ++lines;
    lastEmpty = line.empty();
    if (lines <= kMaxCalls) calls.callList[lines] = line;
  } while (!platform::Eof(file));
  const bool whole = !platform::ReadPastLimit(file);
  platform::Close(file);
  if (!whole) {
    calls = CallListState{};
    return;
  }
  calls.callCount = uint8_t(std::min(lines - (lastEmpty ? 1 : 0), kMaxCalls));
  calls.callListLoaded = true;
}

void CallFromList() {
  if (!calls.callListLoaded) {
    ShowMessage("Call list NOT  FOUND on disk", 'y');
    return;
  }
  SaveRect(box::kSlot, box::kLeft, box::kTop, box::kRight, box::kBottom);
  platform::console.textAttr = colours.inputColour;
  DrawFrame(box::kLeft, box::kTop, box::kRight, box::kBottom);
  ShowEntries();
  PlaceCursor(box::kPromptColumn, box::kPromptRow);
  platform::ConsoleWrite("Number or ESC ? ");
  const int n = ReadEntryNumber();
  RestoreRect(box::kSlot, box::kLeft, box::kTop, box::kRight, box::kBottom);
  if (n != 0) ConnectStation(calls.callList[n]);
}

// With the mode family not yet known there is no connect command, and a call never
// placed must not show as one under way: nothing changes.
// An empty answer gives back the current call, so the call can be corrected here but
// not cleared.
void EditPartnerCall() {
  const uint8_t column = CursorColumn(), row = CursorRow();
  platform::console.textAttr = colours.inputColour;
  SaveRect(partnerBox::kSlot, partnerBox::kLeft, partnerBox::kTop, partnerBox::kRight,
           partnerBox::kBottom);
  DrawFrame(partnerBox::kLeft, partnerBox::kTop, partnerBox::kRight, partnerBox::kBottom);
  AskText(partnerBox::kAskColumn, partnerBox::kAskRow, "Call of your QSO partner ",
          linkStatus.partnerCall);
  RestoreRect(partnerBox::kSlot, partnerBox::kLeft, partnerBox::kTop, partnerBox::kRight,
              partnerBox::kBottom);
  if (inputFields.inputLine.empty()) {
    PlaceCursor(column, row);
  } else {
    linkStatus.partnerCall = inputFields.inputLine;
  }
}
