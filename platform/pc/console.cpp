// Console output at the BIOS cursor inside the output window, by the PC console's rules.
// The cursor may stand anywhere, also outside the window: a glyph is written where it
// stands, and only the window's right and bottom edges are checked afterwards, so text
// to the right of the window continues at the window's left column on the next row, and
// a new row needed past the window's bottom scrolls the window and keeps the row.
// Glyphs go straight into video memory (directVideo) or through BIOS function 09h; the
// window scrolls and clears through BIOS function 06h either way.
#include "platform/pc/console.h"

#include "base/ascii.h"
#include "platform/pc/video.h"

namespace platform {

ConsoleState console;

namespace {

struct Position {
  int column, row;  // absolute, 1-based
};

Position Cursor() {
  const CursorInfo c = BiosGetCursor();
  return {c.column + 1, c.row + 1};
}

void SetCursor(Position p) {
  BiosSetCursorPosition(uint8_t(p.row - 1), uint8_t(p.column - 1));
}

void ScrollWindow(uint8_t lines) {
  BiosScrollUp(lines, console.textAttr, uint8_t(console.windowTop - 1),
               uint8_t(console.windowLeft - 1), uint8_t(console.windowBottom - 1),
               uint8_t(console.windowRight - 1));
}

void PutGlyph(uint8_t ch, Position p) {
  if (console.directVideo) {
    const uint16_t segment = MonochromeAdapter() ? kMonoSegment : kColourSegment;
    const int offset = ((p.row - 1) * kColumns + (p.column - 1)) * 2;
    PokeWord(segment, uint16_t(offset), uint16_t(console.textAttr << 8 | ch));
  } else {
    BiosWriteCharAttr(ch, console.textAttr, 1);
  }
}

void NextRow(Position& p) {
  if (p.row >= console.windowBottom) {
    ScrollWindow(1);
  } else {
    ++p.row;
  }
}

}  // namespace

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kColumns || bottom > VideoRows() || left > right ||
      top > bottom) {
    return;
  }
  console.windowLeft = uint8_t(left);
  console.windowTop = uint8_t(top);
  console.windowRight = uint8_t(right);
  console.windowBottom = uint8_t(bottom);
  GotoXY(1, 1);
}

void ClrScr() {
  ScrollWindow(0);
  GotoXY(1, 1);
}

void GotoXY(int x, int y) {
  const Position p{console.windowLeft + x - 1, console.windowTop + y - 1};
  if (x < 1 || y < 1 || p.column > console.windowRight || p.row > console.windowBottom) return;
  SetCursor(p);
}

int WhereX() {
  return Cursor().column - console.windowLeft + 1;
}

int WhereY() {
  return Cursor().row - console.windowTop + 1;
}

void ConsoleWrite(uint8_t ch) {
  Position p = Cursor();
  switch (ch) {
    case BEL:
      ConsoleBell();
      return;
    case BS:
      if (p.column > console.windowLeft) --p.column;
      break;
    case CR:
      p.column = console.windowLeft;
      break;
    case LF:
      NextRow(p);
      break;
    default:
      PutGlyph(ch, p);
      if (++p.column > console.windowRight) {
        p.column = console.windowLeft;
        NextRow(p);
      }
  }
  SetCursor(p);
}

void ConsoleWrite(std::string_view text) {
  for (char c : text) ConsoleWrite(uint8_t(c));
}

void TextMode(uint8_t mode) {
  BiosSetVideoMode(mode);
  console.lastMode = mode;
  console.textAttr = 0x07;
  Window(1, 1, kColumns, VideoRows());
}

}  // namespace platform
