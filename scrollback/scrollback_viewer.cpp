// Lines are split from the ring on the fly, walking it backwards or forwards from two
// read positions that bracket the line read last; no index of lines exists. A change of
// direction first skips the lines on the screen, since the next line in the new
// direction is the one beyond its far edge: as many as it shows, which is fewer than a
// screenful when a page stopped at an end. Every line is written cell by cell, so
// control bytes in the text show as symbols and nothing wraps or scrolls by itself.
#include "scrollback/scrollback_viewer.h"

#include "base/ascii.h"
#include "base/scan_codes.h"
#include "base/text.h"
#include "config/settings.h"
#include "files/capture_dialog.h"
#include "files/capture_file.h"
#include "link/alerts.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scrollback/scrollback_store.h"

namespace {

inline constexpr uint8_t kSlot = 1;
inline constexpr uint8_t kTitleRow = 1, kSavedBottom = 18;
inline constexpr uint8_t kTextLeft = 2, kTextTop = 2, kTextRight = 79, kTextBottom = 17;
inline constexpr int kPageLines = kTextBottom - kTextTop + 1;

constexpr char kTitle[] =
    "  Scroll back buffer:  ALT-E=END  \x18\x19 =LINES   PUp/PDown= PAGES   ALT-F=SAVE     ";

enum class Move { kUp, kDown };

struct ViewerState {
  uint16_t upperPos = 1;  // the next line upwards is read from here
  uint16_t lowerPos = 1;  // the next line downwards is read from here
  Move lastMove = Move::kUp;
  int shownLines = 0;  // lines on the screen, read in the direction of lastMove
  Text line;           // the line read last; kept when a read finds nothing
  Text skipLine;       // scratch for the skips
  KeyCode key;         // the current key
};
ViewerState view;

const ScrollbackBuffer& store = scrollbackBuffer;

bool AtTop() {
  return view.upperPos == store.firstPos;
}
bool AtBottom() {
  return view.lowerPos == store.nextPos;
}
uint8_t ByteAt(uint16_t position) {
  return store.storage[position];
}

void ReadLineUp(Text& line) {
  if (AtTop()) return;
  line.clear();
  uint8_t b;
  do {
    b = ByteAt(view.upperPos);
    if (b == LF || b == kSoftBreak) break;
    line = char(b) + line;
    view.upperPos = StepBack(view.upperPos);
  } while (!AtTop());
  if (AtTop()) line = char(ByteAt(view.upperPos)) + line;
  view.lowerPos = StepForward(view.upperPos);
  if (!AtTop()) {
    view.upperPos = StepBack(view.upperPos);
    if (!AtTop() && b == LF) view.upperPos = StepBack(view.upperPos);
  }
  ExpandTabs(line);
}

void ReadLineDown(Text& line) {
  if (AtBottom()) return;
  line.clear();
  uint8_t b;
  do {
    b = ByteAt(view.lowerPos);
    if (b == CR || b == kSoftBreak) break;
    line += char(b);
    view.lowerPos = StepForward(view.lowerPos);
  } while (!AtBottom());
  view.upperPos = StepBack(view.lowerPos);
  if (!AtBottom()) {
    view.lowerPos = StepForward(view.lowerPos);
    if (!AtBottom() && b == CR) view.lowerPos = StepForward(view.lowerPos);
  }
  ExpandTabs(line);
}

void WriteViewLine(uint8_t row) {
  platform::console.textAttr = colours.receiveColour;
  PlaceCursor(kTextLeft, row);
  WriteInPlace(view.line);
}

// After a skip the positions bracket the lines in the new direction, whether or not a
// line follows, so lastMove turns with it.
void SkipLinesUp() {
  for (int i = 0; i < view.shownLines; ++i) ReadLineUp(view.skipLine);
  view.lastMove = Move::kUp;
}

void SkipLinesDown() {
  for (int i = 0; i < view.shownLines; ++i) ReadLineDown(view.skipLine);
  view.lastMove = Move::kDown;
}

// The page of lines read upwards from the bottom row, or downwards from the top row,
// until the screen is full or an end is reached.
void ShowPageUp() {
  view.shownLines = 0;
  for (int row = kTextBottom; row >= kTextTop && !AtTop(); --row) {
    ReadLineUp(view.line);
    WriteViewLine(uint8_t(row));
    ++view.shownLines;
  }
}

void ShowPageDown() {
  view.shownLines = 0;
  for (int row = kTextTop; row <= kTextBottom && !AtBottom(); ++row) {
    ReadLineDown(view.line);
    WriteViewLine(uint8_t(row));
    ++view.shownLines;
  }
}

void LineScrolledIn() {
  if (view.shownLines < kPageLines) ++view.shownLines;
}

void ClearTextArea() {
  platform::console.textAttr = colours.receiveColour;
  platform::Window(kTextLeft, kTextTop, kTextRight, kTextBottom);
  platform::ClrScr();
}

void DrawViewerTitle() {
  platform::console.textAttr = colours.status2Colour;
  PlaceCursor(1, kTitleRow);
  WriteInPlace(kTitle);
  platform::console.textAttr = colours.receiveColour;
}

void ReadWaitingKeys() {
  while (platform::KeyPressed()) view.key = ReadWholeKey();
}

// The message, then the title and status line again; a key typed meanwhile is taken.
void EndMessage(std::string_view pattern, std::string_view text) {
  const uint8_t column = CursorColumn(), row = CursorRow();
  Alert(pattern);
  ShowMessage(text, 'n');
  DrawViewerTitle();
  ReadWaitingKeys();
  PlaceCursor(column, row);
  DrawStatusLine();
}

void TopMessage() {
  EndMessage("S", "Top of Scrollback buffer!");
  HideCursor();
}

void BottomMessage() {
  EndMessage("SPPP", "Bottom of the Scrollback buffer!");
  ShowCursor();
}

void LineUp() {
  if (view.lastMove == Move::kDown) SkipLinesUp();
  if (AtTop()) {
    TopMessage();
    return;
  }
  ReadLineUp(view.line);
  platform::BiosScrollDown(1, colours.receiveColour, kTextTop - 1, kTextLeft - 1, kTextBottom - 1,
                           kTextRight - 1);
  WriteViewLine(kTextTop);
  LineScrolledIn();
}

void LineDown() {
  if (view.lastMove == Move::kUp) SkipLinesDown();
  if (AtBottom()) {
    BottomMessage();
    return;
  }
  ReadLineDown(view.line);
  platform::BiosScrollUp(1, colours.receiveColour, kTextTop - 1, kTextLeft - 1, kTextBottom - 1,
                         kTextRight - 1);
  WriteViewLine(kTextBottom);
  LineScrolledIn();
}

void PageUp() {
  if (view.lastMove == Move::kDown) SkipLinesUp();
  if (AtTop()) {
    TopMessage();
    return;
  }
  ClearTextArea();
  ShowPageUp();
  if (AtTop()) TopMessage();
}

void PageDown() {
  if (view.lastMove == Move::kUp) SkipLinesDown();
  if (AtBottom()) {
    BottomMessage();
    return;
  }
  ClearTextArea();
  ShowPageDown();
  if (AtBottom()) BottomMessage();
}

// With the ring full the first and the next position are the same, and reading down
// from there would stop at once: the oldest byte is left out.
void FirstPage() {
  if (AtTop()) return;
  ClearTextArea();
  view.lowerPos = store.firstPos;
  if (store.count == store.capacity) view.lowerPos = StepForward(view.lowerPos);
  view.upperPos = store.firstPos;
  ShowPageDown();
  view.lastMove = Move::kDown;
  LineUp();
}

void LastPage(bool firstDisplay) {
  if (!firstDisplay) ClearTextArea();
  view.lowerPos = view.upperPos = StepBack(store.nextPos);
  ShowPageUp();
  view.lastMove = Move::kUp;
  if (!firstDisplay) LineDown();
}

// The file receives the received bytes: the store's soft breaks are its own and stay out.
void SaveScrollback() {
  if (capture.captureOpen) {
    CloseCaptureFile();
    DrawViewerTitle();
    return;
  }
  OpenCaptureFile();
  ShowMessage("Please wait", 'n');
  uint16_t position = store.firstPos;
  for (uint16_t i = 0; i < store.count; ++i) {
    if (ByteAt(position) != kSoftBreak) CaptureChar(ByteAt(position));
    position = StepForward(position);
  }
  DrawViewerTitle();
  CloseCaptureFile();
}

void ActOnKey(const KeyCode& key) {
  if (key.ch != 0) return;
  switch (key.scan) {
    case key::kAltF:
      SaveScrollback();
      break;
    case key::kHome:
      FirstPage();
      break;
    case key::kUp:
      LineUp();
      break;
    case key::kPgUp:
      PageUp();
      break;
    case key::kEnd:
      LastPage(false);
      break;
    case key::kDown:
      LineDown();
      break;
    case key::kPgDn:
      PageDown();
      break;
    default:
      break;
  }
}

bool LeavesViewer(const KeyCode& key) {
  return key.ch == ESC || (key.ch == 0 && key.scan == key::kAltE);
}

}  // namespace

void ScrollbackViewer() {
  if (store.capacity == 0 || store.count == 0) {
    ShowMessage("The scrollback buffer is empty", 'n');
    return;
  }
  ShowCursor();
  const uint8_t savedTop = screen.screenTop, savedRows = screen.screenRows;
  screen.screenTop = kTextTop;
  screen.screenRows = kSavedBottom;
  const uint8_t column = CursorColumn(), row = CursorRow();
  SaveRect(kSlot, 1, 1, platform::kColumns, kSavedBottom);
  DrawViewerTitle();
  ClearTextArea();
  LastPage(true);
  view.key = KeyCode{};
  do {
    view.key = ReadWholeKey();
    ActOnKey(view.key);
  } while (!LeavesViewer(view.key));
  RestoreRect(kSlot, 1, 1, platform::kColumns, kSavedBottom);
  screen.screenTop = savedTop;
  screen.screenRows = savedRows;
  DrawStatusLine();
  PlaceCursor(column, row);
  ShowCursor();
}
