// A run is written from one cursor position. It ends at the first cell the terminal shows
// already, and at the row's end, past which writing on would wrap to the next row (or,
// at the bottom right, scroll the terminal).
#include "platform/host/frame_diff.h"

#include <algorithm>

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

// The rows below those shown are blank in every frame.
bool Shows(const Frame& frame, const Screen& cells, int rows, const CursorInfo& cursor,
           bool cursorHidden) {
  const int shown = std::clamp(rows, 0, kMaxRows);
  return frame.rows == shown &&
         std::equal(cells.begin(), cells.begin() + shown * kColumns, frame.cells.begin()) &&
         SameCursor(frame.cursor, cursor) && frame.cursorHidden == cursorHidden;
}

bool Frame::operator==(const Frame& other) const {
  return Shows(*this, other.cells, other.rows, other.cursor, other.cursorHidden);
}

Frame FrameOf(const Screen& cells, int rows, const CursorInfo& cursor, bool cursorHidden) {
  Frame frame;
  frame.rows = std::clamp(rows, 0, kMaxRows);
  std::copy_n(cells.begin(), frame.rows * kColumns, frame.cells.begin());
  frame.cursor = cursor;
  frame.cursorHidden = cursorHidden;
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
