// Cell output in absolute coordinates: each cell goes straight into video memory at
// videoSegment, or, when the operator chose BIOS output or snow avoidance, through BIOS
// function 09h at the cursor. Positions come from callers unchecked, so every cell
// access is confined to the 80 x 50 cells of the screen and the slots 1 to 5: a position
// off the screen is not taken, and a rectangle reaching past the screen is cut to it.
#include "screen/primitives.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"

ScreenState screen;

void ResetScreen() {
  screen = ScreenState{};
}

namespace {

inline constexpr uint8_t kHiddenStartLine = 0x20;

namespace frame {
inline constexpr uint8_t kTopLeft = 0xC9;
inline constexpr uint8_t kTopRight = 0xBB;
inline constexpr uint8_t kBottomLeft = 0xC8;
inline constexpr uint8_t kBottomRight = 0xBC;
inline constexpr uint8_t kHorizontal = 0xCD;
inline constexpr uint8_t kVertical = 0xBA;
}  // namespace frame

bool DirectPath() {
  return platform::console.directVideo && !platform::console.checkSnow;
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= platform::kColumns && row >= 1 && row <= platform::kMaxRows;
}

uint16_t CellOffset(int column, int row) {
  return uint16_t(((row - 1) * platform::kColumns + (column - 1)) * 2);
}

// Direct path: the word into video memory. BIOS path: the cursor to the cell, then 09h.
void PutCell(int column, int row, uint8_t ch, uint8_t attr) {
  if (!OnScreen(column, row)) return;
  if (DirectPath()) {
    platform::PokeWord(screen.videoSegment, CellOffset(column, row), uint16_t(attr << 8 | ch));
  } else {
    PlaceCursor(uint8_t(column), uint8_t(row));
    platform::BiosWriteCharAttr(ch, attr, 1);
  }
}

uint16_t GetCell(int column, int row) {
  if (DirectPath()) return platform::PeekWord(screen.videoSegment, CellOffset(column, row));
  PlaceCursor(uint8_t(column), uint8_t(row));
  return platform::BiosReadCharAttr();
}

// The part of a rectangle that lies on the screen; empty when nothing does.
struct Rect {
  int left, top, right, bottom;
  bool Empty() const { return left > right || top > bottom; }
};

Rect ClipToScreen(int left, int top, int right, int bottom) {
  return {std::max(left, 1), std::max(top, 1), std::min(right, int(platform::kColumns)),
          std::min(bottom, int(platform::kMaxRows))};
}

void DrawFrameCells(int left, int top, int right, int bottom) {
  const uint8_t attr = platform::console.textAttr;
  PutCell(left, top, frame::kTopLeft, attr);
  PutCell(right, top, frame::kTopRight, attr);
  PutCell(left, bottom, frame::kBottomLeft, attr);
  PutCell(right, bottom, frame::kBottomRight, attr);
  for (int c = left + 1; c <= right - 1; ++c) {
    PutCell(c, top, frame::kHorizontal, attr);
    PutCell(c, bottom, frame::kHorizontal, attr);
  }
  for (int r = top + 1; r <= bottom - 1; ++r) {
    PutCell(left, r, frame::kVertical, attr);
    PutCell(right, r, frame::kVertical, attr);
  }
}

void EraseLastEcho(Text& text, uint8_t startColumn, uint8_t startRow) {
  if (CursorColumn() <= startColumn) return;
  PlaceCursor(uint8_t(CursorColumn() - 1), startRow);
  platform::ConsoleWrite(' ');
  PlaceCursor(uint8_t(CursorColumn() - 1), startRow);
  if (!text.empty()) text.assign(text.view().substr(0, text.size() - 1));
}

uint8_t UpperCase(uint8_t key) {
  return key >= 'a' && key <= 'z' ? uint8_t(key - 'a' + 'A') : key;
}

}  // namespace

void SaveCursorShape() {
  const platform::CursorInfo c = platform::BiosGetCursor();
  screen.cursorStart = c.startLine;
  screen.cursorEnd = c.endLine;
}

void HideCursor() {
  platform::BiosSetCursorType(kHiddenStartLine, 0);
}

void ShowCursor() {
  platform::BiosSetCursorType(screen.cursorStart, screen.cursorEnd);
}

uint8_t CursorColumn() {
  return uint8_t(platform::BiosGetCursor().column + 1);
}

uint8_t CursorRow() {
  return uint8_t(platform::BiosGetCursor().row + 1);
}

void PlaceCursor(uint8_t column, uint8_t row) {
  if (!OnScreen(column, row)) return;
  platform::BiosSetCursorPosition(uint8_t(row - 1), uint8_t(column - 1));
}

void BlankField(uint8_t column, uint8_t row, uint8_t count) {
  const uint8_t oldColumn = CursorColumn(), oldRow = CursorRow();
  PlaceCursor(column, row);
  for (int i = 0; i < count; ++i) platform::ConsoleWrite(' ');
  PlaceCursor(oldColumn, oldRow);
}

void ReadLine(Text& text, bool keepCase) {
  const uint8_t startRow = CursorRow(), startColumn = CursorColumn();
  text.clear();
  for (;;) {
    uint8_t key = platform::ReadKey();
    if (key == ESC) {
      text.clear();
      return;
    }
    if (key == 0) platform::ReadKey();  // the scan code of a function or cursor key
    if (!keepCase) key = UpperCase(key);
    if (key == CR) return;
    if (key == BS) {
      EraseLastEcho(text, startColumn, startRow);
    } else if (key != 0) {
      text += char(key);
      platform::ConsoleWrite(key);
    }
  }
}

void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  platform::Window(left, top, right, bottom);
  platform::ClrScr();
  const bool bios = !DirectPath();
  if (bios) HideCursor();
  DrawFrameCells(left, top, right, bottom);
  if (bios) ShowCursor();
  platform::Window(left + 1, top + 1, right - 1, bottom - 1);
  platform::ClrScr();
  ShowCursor();
}

void SaveRect(uint8_t slot, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  const Rect r = ClipToScreen(left, top, right, bottom);
  if (slot < 1 || slot > kSaveSlots || r.Empty()) return;
  SaveSlot& s = screen.saveSlots[slot];
  const bool bios = !DirectPath();
  const uint8_t oldColumn = CursorColumn(), oldRow = CursorRow();
  if (bios) HideCursor();
  for (int c = r.left; c <= r.right; ++c) {
    for (int row = r.top; row <= r.bottom; ++row) {
      const uint16_t word = GetCell(c, row);
      s.chars[c - 1][row - 1] = uint8_t(word);
      s.attrs[c - 1][row - 1] = uint8_t(word >> 8);
    }
  }
  if (bios) {
    PlaceCursor(oldColumn, oldRow);
    ShowCursor();
  }
}

void RestoreRect(uint8_t slot, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  platform::Window(1, 1, platform::kColumns, screen.screenRows);
  const Rect r = ClipToScreen(left, top, right, bottom);
  if (slot < 1 || slot > kSaveSlots || r.Empty()) return;
  const SaveSlot& s = screen.saveSlots[slot];
  const bool bios = !DirectPath();
  if (bios) HideCursor();
  for (int c = r.left; c <= r.right; ++c) {
    for (int row = r.top; row <= r.bottom; ++row) {
      PutCell(c, row, s.chars[c - 1][row - 1], s.attrs[c - 1][row - 1]);
    }
  }
  if (bios) ShowCursor();
}

void WriteAt(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text) {
  const uint8_t kept = platform::console.textAttr;
  platform::console.textAttr = attribute;
  PlaceCursor(column, row);
  platform::ConsoleWrite(text);
  platform::console.textAttr = kept;
}

bool ScreenShows(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (GetCell(column + int(i), row) != uint16_t(attribute << 8 | uint8_t(text[i]))) return false;
  }
  return true;
}

void WriteInPlace(std::string_view text) {
  int column = CursorColumn();
  const int row = CursorRow();
  for (char ch : text) {
    PlaceCursor(uint8_t(column), uint8_t(row));
    PutCell(column, row, uint8_t(ch), platform::console.textAttr);
    if (column < platform::kColumns) ++column;
  }
  if (column < platform::kColumns) PlaceCursor(uint8_t(column), uint8_t(row));
}

// A TAB's spaces stop where the line is full (255 characters), whatever the tab stop.
void ExpandTabs(Text& line) {
  Text result;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.at(i) != TAB) {
      result += line[i];
      continue;
    }
    do {
      result += ' ';
    } while (result.size() % kTabWidth != 0 && result.size() < Text::capacity);
  }
  line = result;
}
