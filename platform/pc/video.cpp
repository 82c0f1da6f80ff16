// The adapter as the BIOS sees it: one page of video memory (80 x 50 cells, two bytes
// each), a cursor with a position and a shape, and the mode in force. Memory is laid
// out as on the PC, so a byte offset into the adapter's segment addresses the same cell
// whether it is reached by PokeWord or by a BIOS call.
#include "platform/pc/video.h"

#include <algorithm>

namespace platform {
namespace {

inline constexpr int kCells = kColumns * kMaxRows;
inline constexpr uint8_t kCursorHiddenBit = 0x20;  // CH bit 5: cursor off
inline constexpr uint8_t kBlank = ' ';
inline constexpr uint8_t kNormalAttr = 0x07;

struct Adapter {
  Screen cells;
  uint64_t writes = 0;
  bool mono = false;
  uint16_t crtPort = kColourCrtPort;  // the BIOS data area word at 0040h:0063h
  uint8_t mode = kModeCo80;
  CursorInfo cursor{0, 0, 6, 7};
};
Adapter adapter;

uint16_t Segment() {
  return adapter.mono ? kMonoSegment : kColourSegment;
}

// Byte offset in the segment -> the byte it names, or nullptr outside video memory.
uint8_t* VideoByte(uint16_t offset) {
  if (offset >= kCells * 2) return nullptr;
  Cell& cell = adapter.cells[offset / 2];
  return offset % 2 == 0 ? &cell.ch : &cell.attr;
}

// Cell index of the cursor, as the BIOS computes it (row * 80 + column), which may lie
// past the end of memory when the cursor was placed off the screen.
int CursorCell() {
  return adapter.cursor.row * kColumns + adapter.cursor.column;
}

// Functions 06h (direction +1, rows move up) and 07h (-1, down): the rectangle's rows
// move by lines (0 or the height or more: all of them) and the freed rows are blanked.
void ScrollRect(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right, int direction) {
  const int lastRow = std::min<int>(bottom, kMaxRows - 1);
  const int lastColumn = std::min<int>(right, kColumns - 1);
  if (top > lastRow || left > lastColumn) return;
  const int height = lastRow - top + 1;
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  for (int i = 0; i < height; ++i) {
    const int y = direction > 0 ? top + i : lastRow - i;
    const int from = y + direction * shift;
    for (int x = left; x <= lastColumn; ++x) {
      adapter.cells[y * kColumns + x] =
          from >= top && from <= lastRow ? adapter.cells[from * kColumns + x] : Cell{kBlank, attr};
    }
  }
  adapter.writes++;
}

}  // namespace

const Screen& VideoCells() {
  return adapter.cells;
}

Cell VideoCell(int x, int y) {
  if (x < 0 || x >= kColumns || y < 0 || y >= kMaxRows) return Cell{0, 0};
  return adapter.cells[y * kColumns + x];
}

// Every mode the program uses (2, 3, 7) has 25 rows.
int VideoRows() {
  return 25;
}

uint64_t VideoWrites() {
  return adapter.writes;
}

void SetMonochromeAdapter(bool mono) {
  adapter.mono = mono;
  adapter.crtPort = mono ? kMonoCrtPort : kColourCrtPort;
  BiosSetVideoMode(mono ? kModeMono : kModeCo80);
}

bool MonochromeAdapter() {
  return adapter.mono;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  if (segment == kBiosDataSegment && offset == kCrtPortOffset) return adapter.crtPort;
  if (segment != Segment()) return 0;
  const uint8_t* low = VideoByte(offset);
  const uint8_t* high = VideoByte(uint16_t(offset + 1));
  return uint16_t((high ? *high : 0) << 8 | (low ? *low : 0));
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  if (segment == kBiosDataSegment && offset == kCrtPortOffset) {
    adapter.crtPort = value;
    return;
  }
  if (segment != Segment()) return;
  uint8_t* low = VideoByte(offset);
  uint8_t* high = VideoByte(uint16_t(offset + 1));
  if (low) *low = uint8_t(value);
  if (high) *high = uint8_t(value >> 8);
  if (low || high) adapter.writes++;
}

void BiosSetCursorType(uint8_t startLine, uint8_t endLine) {
  adapter.cursor.startLine = startLine;
  adapter.cursor.endLine = endLine;
}

void BiosSetCursorPosition(uint8_t row, uint8_t column) {
  adapter.cursor.row = row;
  adapter.cursor.column = column;
}

CursorInfo BiosGetCursor() {
  return adapter.cursor;
}

uint16_t BiosReadCharAttr() {
  const int i = CursorCell();
  if (i >= kCells) return 0;
  return uint16_t(adapter.cells[i].attr << 8 | adapter.cells[i].ch);
}

// As the BIOS does: the cursor stays, and a count beyond the row's end runs on into the
// following rows (but never past the end of memory).
void BiosWriteCharAttr(uint8_t ch, uint8_t attr, uint16_t count) {
  for (int i = CursorCell(); count > 0 && i < kCells; ++i, --count) adapter.cells[i] = {ch, attr};
  adapter.writes++;
}

// A rectangle reaching past the memory is cut to it; a count of lines of at least
// its height blanks it, as 0 does.
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
  ScrollRect(lines, attr, top, left, bottom, right, +1);
}

void BiosScrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
  ScrollRect(lines, attr, top, left, bottom, right, -1);
}

uint8_t BiosGetVideoMode() {
  return adapter.mode;
}

void BiosSetVideoMode(uint8_t mode) {
  adapter.mode = mode;
  adapter.cells.fill(Cell{kBlank, kNormalAttr});
  adapter.writes++;
  adapter.cursor = mode == kModeMono ? CursorInfo{0, 0, 11, 12} : CursorInfo{0, 0, 6, 7};
}

bool CursorHidden() {
  return (adapter.cursor.startLine & kCursorHiddenBit) != 0;
}

}  // namespace platform
