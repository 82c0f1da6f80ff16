// What the terminal must be sent to show a frame: the cells that differ from the frame it
// shows, as runs along a row, and where the cursor goes after them. A pure function of
// two frames, so that what a frame costs the terminal is tested with no terminal; the
// renderer (terminal_render.cpp) applies it through ncurses.
#pragma once

#include <optional>
#include <vector>

#include "platform/pc/video.h"

namespace platform {

bool SameCursor(const CursorInfo& a, const CursorInfo& b);

// The screen as the terminal is to show it: the cells of the rows the mode shows, and the
// BIOS cursor. The rows below stay blank, so that video memory the terminal does not show
// never counts as a change.
struct Frame {
  int rows = 0;
  Screen cells{};
  CursorInfo cursor{0, 0, 0, 0};
  bool cursorHidden = false;  // the shape's hiding bit, which the BIOS keeps apart
  bool operator==(const Frame& other) const;
};

Frame FrameOf(const Screen& cells, int rows, const CursorInfo& cursor, bool cursorHidden);
// FrameOf into a frame that is kept: a screen's worth of cells is not made anew.
void TakeFrame(Frame& frame, const Screen& cells, int rows, const CursorInfo& cursor,
               bool cursorHidden);
// Whether frame is what FrameOf would make of these: a look at the screen compares video
// memory with the frames it knows without copying it first.
bool Shows(const Frame& frame, const Screen& cells, int rows, const CursorInfo& cursor,
           bool cursorHidden);

// Cells side by side on one row that differ from what the terminal shows.
struct CellRun {
  int row = 0, column = 0;
  std::vector<Cell> cells;
  bool operator==(const CellRun&) const = default;
};

enum class CursorShape { kInvisible, kUnderline, kBlock };

struct CursorPlace {
  CursorShape shape = CursorShape::kInvisible;
  int row = 0, column = 0;  // unused while invisible
  bool operator==(const CursorPlace&) const = default;
};

// As the BIOS shows the cursor: hidden by the shape's bit, or off the screen; a block
// from the top scan line; otherwise the usual underline.
CursorPlace CursorPlaceOf(const Frame& frame);

struct FrameDiff {
  std::vector<CellRun> runs;  // in row order, left to right
  // Where the cursor goes once the runs are drawn (drawing moves it), present when
  // anything changed: an idle screen costs the terminal nothing.
  std::optional<CursorPlace> cursor;
  bool Empty() const { return !cursor; }
};

// From the frame the terminal shows (none when it is unknown: every cell is drawn) to
// the frame now.
FrameDiff DiffFrames(const std::optional<Frame>& shown, const Frame& now);

}  // namespace platform
