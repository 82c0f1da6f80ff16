// What a frame costs the terminal, with no terminal: the cells that differ from the frame
// it shows, as runs along a row, and the cursor's place and shape after them.
#include "platform/host/frame_diff.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace platform;

inline constexpr int kRows = 25;
inline constexpr uint8_t kUnderlineStart = 6;
inline constexpr uint8_t kHiddenStart = 0x20;  // the shape's hiding bit

const Cell kA{'A', 0x07};
const Cell kB{'B', 0x1E};

// A blank screen of 25 rows, the cursor an underline at the top left.
Frame Blank() {
  return FrameOf(Screen{}, kRows, CursorInfo{0, 0, kUnderlineStart, 7}, false);
}

Frame With(Frame frame, int row, int column, Cell cell) {
  frame.cells[row * kColumns + column] = cell;
  return frame;
}

Frame CursorAt(Frame frame, uint8_t row, uint8_t column, uint8_t startLine = kUnderlineStart) {
  frame.cursor = CursorInfo{row, column, startLine, 7};
  return frame;
}

TEST(FrameDiffTest, RunsOfTheCellsThatDiffer) {
  struct Case {
    const char* what;
    Frame now;
    std::vector<CellRun> runs;
  };
  const std::vector<Case> cases = {
      {"one cell", With(Blank(), 4, 10, kA), {{4, 10, {kA}}}},
      {"neighbours as one run", With(With(Blank(), 4, 10, kA), 4, 11, kB), {{4, 10, {kA, kB}}}},
      {"a cell shown between them splits the run",
       With(With(Blank(), 4, 10, kA), 4, 12, kB),
       {{4, 10, {kA}}, {4, 12, {kB}}}},
      {"a row's end splits the run",
       With(With(Blank(), 4, 79, kA), 5, 0, kB),
       {{4, 79, {kA}}, {5, 0, {kB}}}},
      {"the attribute alone", With(Blank(), 0, 0, Cell{' ', 0x70}), {{0, 0, {Cell{' ', 0x70}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameDiff diff = DiffFrames(Blank(), c.now);
    EXPECT_EQ(diff.runs, c.runs);
    EXPECT_EQ(diff.cursor, (CursorPlace{CursorShape::kUnderline, 0, 0}));
  }
}

// The cursor goes back to its place after every drawing, and alone when it moved.
TEST(FrameDiffTest, TheCursorAloneMoves) {
  const FrameDiff moved = DiffFrames(Blank(), CursorAt(Blank(), 9, 9));
  EXPECT_TRUE(moved.runs.empty());
  EXPECT_EQ(moved.cursor, (CursorPlace{CursorShape::kUnderline, 9, 9}));
  const FrameDiff reshaped = DiffFrames(Blank(), CursorAt(Blank(), 0, 0, 0));
  EXPECT_EQ(reshaped.cursor, (CursorPlace{CursorShape::kBlock, 0, 0}));
}

TEST(FrameDiffTest, AnIdleScreenCostsNothing) {
  const Frame shown = CursorAt(With(Blank(), 3, 3, kA), 7, 7);
  EXPECT_TRUE(DiffFrames(shown, shown).Empty());
}

// Video memory below the rows the mode shows is never part of a frame.
TEST(FrameDiffTest, RowsBelowTheScreenAreNoChange) {
  Screen cells{};
  cells[kRows * kColumns + 5] = kA;
  const Frame now = FrameOf(cells, kRows, Blank().cursor, false);
  EXPECT_EQ(now, Blank());
  EXPECT_TRUE(DiffFrames(Blank(), now).Empty());
}

// A terminal whose frame is unknown (cleared, or showing other rows) is sent every cell,
// a row at a time.
TEST(FrameDiffTest, AnUnknownTerminalGetsEveryCell) {
  const Frame now = With(Blank(), 24, 79, kB);
  Frame otherRows = now;
  otherRows.rows = 50;
  for (const std::optional<Frame>& shown : {std::optional<Frame>{}, std::optional(otherRows)}) {
    const FrameDiff diff = DiffFrames(shown, now);
    ASSERT_EQ(diff.runs.size(), size_t(kRows));
    for (int row = 0; row < kRows; ++row) {
      EXPECT_EQ(diff.runs[row].row, row);
      EXPECT_EQ(diff.runs[row].column, 0);
      EXPECT_EQ(diff.runs[row].cells.size(), size_t(kColumns));
    }
    EXPECT_EQ(diff.runs.back().cells.back(), kB);
    EXPECT_TRUE(diff.cursor);
  }
}

TEST(FrameDiffTest, TheCursorAsTheBiosShowsIt) {
  struct Case {
    const char* what;
    CursorInfo cursor;
    bool hidden;
    CursorPlace place;
  };
  const std::vector<Case> cases = {
      {"an underline", {3, 4, kUnderlineStart, 7}, false, {CursorShape::kUnderline, 3, 4}},
      {"a block from the top scan line", {3, 4, 0, 7}, false, {CursorShape::kBlock, 3, 4}},
      {"hidden by the shape's bit", {3, 4, kHiddenStart, 7}, true, {}},
      {"below the screen", {kRows, 4, kUnderlineStart, 7}, false, {}},
      {"right of the screen", {3, kColumns, kUnderlineStart, 7}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CursorPlaceOf(FrameOf(Screen{}, kRows, c.cursor, c.hidden)), c.place);
  }
}

}  // namespace
