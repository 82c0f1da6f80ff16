// A run is written from one cursor position. It ends at the first cell the terminal shows
// already, and at the row's end, past which writing on would wrap to the next row (or,
// at the bottom right, scroll the terminal).
#include "platform/host/frame_diff.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform {
namespace {

// The runs of one row; a row the terminal's frame does not tell is one run.
void AddRuns(const Frame* shown, const Frame& now, int row, std::vector<CellRun>& runs) {
  const int base = row * kColumns;
  auto showing = [&](int column) {
    return shown && shown->cells[base + column] == now.cells[base + column];
  };
  for (int column = 0; column < kColumns; ++column) {
    if (showing(column)) continue;
    if (column == 0 || showing(column - 1)) runs.push_back({row, column, {}});
    runs.back().cells.push_back(now.cells[base + column]);
  }
}

}  // namespace

bool SameCursor(const CursorInfo& a, const CursorInfo& b) {
  return a.row == b.row && a.column == b.column && a.startLine == b.startLine &&
         a.endLine == b.endLine;
}

// The rows below those shown are blank in every frame. Cells are compared as bytes: a
// look at the screen compares a whole screen at every wake of a stream.
bool Shows(const Frame& frame, const Screen& cells, int rows, const CursorInfo& cursor,
           bool cursorHidden) {
  static_assert(std::has_unique_object_representations_v<Cell>);
  const int shown = std::clamp(rows, 0, kMaxRows);
  return frame.rows == shown &&
         std::memcmp(cells.data(), frame.cells.data(), size_t(shown) * kColumns * sizeof(Cell)) ==
             0 &&
         SameCursor(frame.cursor, cursor) && frame.cursorHidden == cursorHidden;
}

bool Frame::operator==(const Frame& other) const {
  return Shows(*this, other.cells, other.rows, other.cursor, other.cursorHidden);
}

void TakeFrame(Frame& frame, const Screen& cells, int rows, const CursorInfo& cursor,
               bool cursorHidden) {
  const int shown = std::clamp(rows, 0, kMaxRows);
  std::copy_n(cells.begin(), shown * kColumns, frame.cells.begin());
  if (frame.rows > shown) {
    std::fill(frame.cells.begin() + shown * kColumns, frame.cells.begin() + frame.rows * kColumns,
              Cell{});
  }
  frame.rows = shown;
  frame.cursor = cursor;
  frame.cursorHidden = cursorHidden;
}

Frame FrameOf(const Screen& cells, int rows, const CursorInfo& cursor, bool cursorHidden) {
  Frame frame;
  TakeFrame(frame, cells, rows, cursor, cursorHidden);
  return frame;
}

CursorPlace CursorPlaceOf(const Frame& frame) {
  const CursorInfo& cursor = frame.cursor;
  if (frame.cursorHidden || cursor.row >= frame.rows || cursor.column >= kColumns) return {};
  const CursorShape shape = cursor.startLine == 0 ? CursorShape::kBlock : CursorShape::kUnderline;
  return {shape, cursor.row, cursor.column};
}

FrameDiff DiffFrames(const std::optional<Frame>& shown, const Frame& now) {
  // A terminal that shows other rows shares no cells with this frame.
  const Frame* known = shown && shown->rows == now.rows ? &*shown : nullptr;
  FrameDiff diff;
  for (int row = 0; row < now.rows; ++row) AddRuns(known, now, row, diff.runs);
  if (!diff.runs.empty() || !known || !SameCursor(known->cursor, now.cursor)) {
    diff.cursor = CursorPlaceOf(now);
  }
  return diff;
}

}  // namespace platform
