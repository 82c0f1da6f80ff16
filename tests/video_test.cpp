// The adapter: which memory and CRT port it names, the BIOS calls on its cells, and
// what setting a mode resets.
#include "platform/pc/video.h"

#include <gtest/gtest.h>

#include "fake_machine.h"

namespace {

using namespace platform;

// These tests drive the video adapter through its BIOS-style calls and direct memory words, then
// check the result through the fixture's screen helpers. BIOS calls and memory offsets count rows
// and columns from 0, while CellAt(column, row) and RowText(row, first, last) count from 1. Much
// of the checking therefore converts between the two. Cells, cursor and adapter choice carry over
// between steps within a test, so the order of calls matters.
class VideoTest : public FakeMachineTest {};

TEST_F(VideoTest, AdapterNamesItsPortSegmentAndMode) {
  const struct {
    bool mono;
    uint16_t port, segment, other;
    uint8_t mode, startLine, endLine;
  } cases[] = {{false, 0x3D4, 0xB800, 0xB000, 3, 6, 7}, {true, 0x3B4, 0xB000, 0xB800, 7, 11, 12}};
  for (const auto& c : cases) {
    SetMonochromeAdapter(c.mono);
    EXPECT_EQ(PeekWord(kBiosDataSegment, kCrtPortOffset), c.port);
    EXPECT_EQ(BiosGetVideoMode(), c.mode);
    const CursorInfo cursor = BiosGetCursor();
    EXPECT_EQ(cursor.startLine, c.startLine);
    EXPECT_EQ(cursor.endLine, c.endLine);
    // Each cell is one word, with the character in the low byte and the attribute in the high
    // byte. Row 2, column 5 gives offset (160 + 5) * 2 = 330, which CellAt sees as column 6, row
    // 3.
    PokeWord(c.segment, (2 * 80 + 5) * 2, 0x4F41);
    EXPECT_EQ(CellAt(6, 3), (Cell{'A', 0x4F}));
    EXPECT_EQ(PeekWord(c.segment, (2 * 80 + 5) * 2), 0x4F41);
    PokeWord(c.other, (2 * 80 + 6) * 2, 0x4F42);  // no memory there
    EXPECT_EQ(CellAt(7, 3).ch, ' ');
    EXPECT_EQ(PeekWord(c.other, (2 * 80 + 5) * 2), 0);
  }
}

TEST_F(VideoTest, MemoryEndsAfterFiftyRows) {
  // Fifty rows of 80 cells make 4000 words, so the last one starts at 3999 * 2 = 7998 and offset
  // 8000 is already outside.
  const uint16_t last = (80 * 50 - 1) * 2;
  PokeWord(kColourSegment, last, 0x1E5A);
  EXPECT_EQ(CellAt(80, 50), (Cell{'Z', 0x1E}));
  PokeWord(kColourSegment, last + 2, 0x1E5A);  // past the end: ignored
  EXPECT_EQ(PeekWord(kColourSegment, last + 2), 0);
}

TEST_F(VideoTest, WriteCharAttrRunsOnAcrossRowsWithoutMovingTheCursor) {
  BiosSetCursorPosition(3, 77);
  BiosWriteCharAttr('x', 0x70, 5);
  // Starting at column 77, three of the five cells fit on the row and the other two continue at
  // the start of the next.
  EXPECT_EQ(RowText(4, 76, 80), "  xxx");
  EXPECT_EQ(RowText(5, 1, 3), "xx ");
  EXPECT_EQ(CellAt(2, 5).attr, 0x70);
  const CursorInfo c = BiosGetCursor();
  EXPECT_EQ(c.row, 3);
  EXPECT_EQ(c.column, 77);
  // The read returns the attribute in the high byte and the character in the low byte: 0x70 and
  // 'x' (0x78).
  EXPECT_EQ(BiosReadCharAttr(), 0x7078);
  BiosSetCursorPosition(49, 79);
  BiosWriteCharAttr('y', 0x70, 3);  // stops at the end of memory
  EXPECT_EQ(CellAt(80, 50).ch, 'y');
  BiosSetCursorPosition(60, 0);  // off the memory: nothing to read or write
  BiosWriteCharAttr('z', 0x70, 1);
  EXPECT_EQ(BiosReadCharAttr(), 0);
}

TEST_F(VideoTest, SetModeBlanksMemoryAndHomesTheCursor) {
  BiosSetCursorPosition(10, 10);
  BiosWriteCharAttr('q', 0x4F, 100);
  // Bit 5 of the start line hides the cursor, so the mode set must restore the shape as well as
  // the position.
  BiosSetCursorType(0x20, 0);
  EXPECT_TRUE(CursorHidden());
  BiosSetVideoMode(kModeCo80);
  EXPECT_FALSE(CursorHidden());
  EXPECT_EQ(CellAt(11, 11), (Cell{' ', 0x07}));
  EXPECT_EQ(BiosGetCursor().row, 0);
  EXPECT_EQ(BiosGetCursor().column, 0);
  EXPECT_EQ(VideoRows(), 25);
}

TEST_F(VideoTest, ScrollUpMovesTheRectangleAndBlanksItsBottom) {
  for (uint8_t r = 0; r < 4; ++r) {
    BiosSetCursorPosition(r, 0);
    BiosWriteCharAttr(uint8_t('a' + r), 0x07, 80);
  }
  // The arguments are line count, blank attribute, top, left, bottom, right. Only columns 2 to 4
  // move, so the outer letters of each row stay as a check on the side edges.
  BiosScrollUp(1, 0x1F, 0, 2, 3, 4);
  EXPECT_EQ(RowText(1, 1, 6), "aabbba");
  EXPECT_EQ(RowText(3, 1, 6), "ccdddc");
  EXPECT_EQ(RowText(4, 1, 6), "dd   d");
  EXPECT_EQ(CellAt(3, 4).attr, 0x1F);
  // A count of 0 blanks the whole rectangle instead of moving it.
  BiosScrollUp(0, 0x2E, 0, 0, 1, 79);
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(CellAt(80, 2).attr, 0x2E);
  EXPECT_EQ(RowText(3, 1, 1), "c");
}

TEST_F(VideoTest, ScrollDownMovesTheRectangleAndBlanksItsTop) {
  for (uint8_t r = 0; r < 4; ++r) {
    BiosSetCursorPosition(r, 0);
    BiosWriteCharAttr(uint8_t('a' + r), 0x07, 80);
  }
  BiosScrollDown(1, 0x1F, 0, 2, 3, 4);
  EXPECT_EQ(RowText(1, 1, 6), "aa   a");
  EXPECT_EQ(RowText(2, 1, 6), "bbaaab");
  EXPECT_EQ(RowText(4, 1, 6), "ddcccd");
  EXPECT_EQ(CellAt(3, 1).attr, 0x1F);
  // Only rows 2 and 3 are blanked here; the 'b' in the row above shows that the top edge holds.
  BiosScrollDown(0, 0x2E, 2, 0, 3, 79);
  EXPECT_EQ(RowText(4), std::string(80, ' '));
  EXPECT_EQ(RowText(2, 1, 1), "b");
}

// The renderer compares the cells only after a write, so every writer counts.
TEST_F(VideoTest, EveryWriteIsCountedAndNoRead) {
  const struct {
    const char* what;
    void (*call)();
    bool counted;
  } cases[] = {
      {"PokeWord", [] { PokeWord(kColourSegment, 0, 0x0741); }, true},
      {"write char", [] { BiosWriteCharAttr('x', 0x07, 3); }, true},
      {"scroll up", [] { BiosScrollUp(1, 0x07, 0, 0, 5, 79); }, true},
      {"scroll down", [] { BiosScrollDown(1, 0x07, 0, 0, 5, 79); }, true},
      {"set mode", [] { BiosSetVideoMode(kModeCo80); }, true},
      {"reads",
       [] {
         PeekWord(kColourSegment, 0);
         BiosReadCharAttr();
         VideoCell(0, 0);
       },
       false},
      {"cursor", [] { BiosSetCursorPosition(3, 3); }, false},
      {"PokeWord elsewhere", [] { PokeWord(kMonoSegment, 0, 0x0741); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is taken afresh for each case because earlier cases have already raised it. Only a
    // change is checked, not its size.
    const uint64_t before = VideoWrites();
    c.call();
    EXPECT_EQ(VideoWrites() != before, c.counted);
  }
}

}  // namespace
