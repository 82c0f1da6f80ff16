// Console output at the cursor: the output window, wrapping at its right-most column,
// scrolling at its bottom, the control bytes, a cursor standing outside the window, and
// the same cells from both output paths.
#include "platform/pc/console.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_machine.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video.h"

namespace {

using platform::console;

void PutCursor(Place p) {
  platform::BiosSetCursorPosition(uint8_t(p.row - 1), uint8_t(p.column - 1));
}

void Write(std::string_view s) {
  platform::ConsoleWrite(s);
}

// A window of columns 10 to 20, rows 5 to 8, with "row N" text on its rows.
class ConsoleTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    console.textAttr = 0x1E;
    platform::Window(10, 5, 20, 8);
    for (int r = 1; r <= 4; ++r) {
      platform::GotoXY(1, r);
      Write("row " + std::to_string(r));
    }
    console.textAttr = 0x2F;
  }
};

TEST_F(ConsoleTest, InvalidWindowIsIgnored) {
  const struct {
    int left, top, right, bottom;
  } cases[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 10},
               {1, 1, 10, 26}, {6, 1, 5, 10},  {1, 6, 10, 5}};
  PutCursor({40, 12});
  for (const auto& c : cases) {
    platform::Window(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(console.windowLeft, 10);
    EXPECT_EQ(console.windowTop, 5);
    EXPECT_EQ(console.windowRight, 20);
    EXPECT_EQ(console.windowBottom, 8);
    EXPECT_EQ(Cursor(), (Place{40, 12}));
  }
  platform::Window(3, 4, 80, 25);
  EXPECT_EQ(Cursor(), (Place{3, 4}));
}

TEST_F(ConsoleTest, GotoXYIsRelativeToTheWindowAndIgnoresPlacesOutsideIt) {
  platform::GotoXY(11, 4);
  EXPECT_EQ(Cursor(), (Place{20, 8}));
  EXPECT_EQ(platform::WhereX(), 11);
  EXPECT_EQ(platform::WhereY(), 4);
  const Place outside[] = {{0, 1}, {1, 0}, {12, 1}, {1, 5}};
  for (const Place& p : outside) {
    platform::GotoXY(p.column, p.row);
    EXPECT_EQ(Cursor(), (Place{20, 8}));
  }
}

TEST_F(ConsoleTest, GlyphInRightMostColumnMovesTheCursorToTheNextRowAtOnce) {
  platform::GotoXY(11, 2);
  Write("A");
  EXPECT_EQ(CellAt(20, 6), (platform::Cell{'A', 0x2F}));
  EXPECT_EQ(Cursor(), (Place{10, 7}));
  EXPECT_EQ(RowText(5, 10, 20), "row 1      ");  // nothing scrolled
}

TEST_F(ConsoleTest, GlyphInBottomRightCellScrollsTheWindowAtOnce) {
  platform::GotoXY(11, 4);
  Write("Z");
  EXPECT_EQ(RowText(5, 10, 20), "row 2      ");
  EXPECT_EQ(RowText(7, 10, 20), "row 4     Z");
  EXPECT_EQ(RowText(8, 10, 20), std::string(11, ' '));
  EXPECT_EQ(CellAt(10, 8).attr, 0x2F);  // the new row is blank in textAttr
  EXPECT_EQ(CellAt(9, 8).attr, 0x07);   // outside the window nothing moved
  EXPECT_EQ(Cursor(), (Place{10, 8}));
}

TEST_F(ConsoleTest, LineFeedMovesDownAndScrollsOnlyOnTheBottomRow) {
  platform::GotoXY(4, 3);
  Write("\n");
  EXPECT_EQ(Cursor(), (Place{13, 8}));
  EXPECT_EQ(RowText(5, 10, 20), "row 1      ");
  Write("\n");
  EXPECT_EQ(Cursor(), (Place{13, 8}));  // keeps both row and column
  EXPECT_EQ(RowText(5, 10, 20), "row 2      ");
  EXPECT_EQ(RowText(8, 10, 20), std::string(11, ' '));
}

TEST_F(ConsoleTest, ControlBytesAndTab) {
  platform::GotoXY(5, 2);
  Write("\r");
  EXPECT_EQ(Cursor(), (Place{10, 6}));
  Write("\b");  // not past the left edge
  EXPECT_EQ(Cursor(), (Place{10, 6}));
  platform::GotoXY(5, 2);
  Write("\b");
  EXPECT_EQ(Cursor(), (Place{13, 6}));
  EXPECT_EQ(RowText(6, 10, 20), "row 2      ");  // BS does not erase
  Write("\t");
  EXPECT_EQ(CellAt(13, 6), (platform::Cell{0x09, 0x2F}));
  EXPECT_EQ(Cursor(), (Place{14, 6}));
  const platform::Screen before = platform::VideoCells();
  Write("\a");
  EXPECT_FALSE(platform::SpeakerRecord().empty());  // the bell sounds
  EXPECT_EQ(platform::VideoCells(), before);
  EXPECT_EQ(Cursor(), (Place{14, 6}));
}

TEST_F(ConsoleTest, ClrScrBlanksOnlyTheWindowInTextAttr) {
  PutCursor({1, 1});
  Write("outside");
  platform::ClrScr();
  EXPECT_EQ(RowText(5, 10, 20), std::string(11, ' '));
  EXPECT_EQ(CellAt(20, 8), (platform::Cell{' ', 0x2F}));
  EXPECT_EQ(RowText(1, 1, 7), "outside");
  EXPECT_EQ(Cursor(), (Place{10, 5}));
}

TEST_F(ConsoleTest, OutputRightOfTheWindowWrapsToTheWindowsLeftColumn) {
  PutCursor({30, 6});
  Write("AB");
  EXPECT_EQ(CellAt(30, 6).ch, 'A');
  EXPECT_EQ(CellAt(10, 7).ch, 'B');
  EXPECT_EQ(Cursor(), (Place{11, 7}));
  PutCursor({30, 8});  // right of the bottom row: the window scrolls
  Write("C");
  EXPECT_EQ(CellAt(30, 8).ch, 'C');
  EXPECT_EQ(RowText(5, 10, 20), "row 2      ");
  EXPECT_EQ(Cursor(), (Place{10, 8}));
}

TEST_F(ConsoleTest, OutputBelowTheWindowWritesThereAndScrollsTheWindowKeepingTheRow) {
  PutCursor({19, 12});
  Write("XY");
  EXPECT_EQ(RowText(12, 19, 20), "XY");
  EXPECT_EQ(RowText(5, 10, 20), "row 2      ");  // the wrap past the bottom scrolled
  EXPECT_EQ(Cursor(), (Place{10, 12}));
  Write("Z\n");
  EXPECT_EQ(CellAt(10, 12).ch, 'Z');
  EXPECT_EQ(RowText(5, 10, 20), "row 3      ");
  EXPECT_EQ(RowText(12, 19, 20), "XY");  // below the window nothing scrolls
  EXPECT_EQ(Cursor(), (Place{11, 12}));
}

TEST_F(ConsoleTest, OutputLeftOfOrAboveTheWindow) {
  PutCursor({3, 2});
  Write("Q\b\b");
  EXPECT_EQ(CellAt(3, 2).ch, 'Q');
  EXPECT_EQ(Cursor(), (Place{4, 2}));  // BS stops at the window's left edge
  Write("\n\r");
  EXPECT_EQ(Cursor(), (Place{10, 3}));
}

TEST_F(ConsoleTest, TextModeClearsAndResetsWindowAndAttribute) {
  platform::TextMode(platform::kModeMono);
  EXPECT_EQ(console.lastMode, platform::kModeMono);
  EXPECT_EQ(platform::BiosGetVideoMode(), platform::kModeMono);
  EXPECT_EQ(console.textAttr, 0x07);
  EXPECT_EQ((Place{console.windowLeft, console.windowTop}), (Place{1, 1}));
  EXPECT_EQ((Place{console.windowRight, console.windowBottom}), (Place{80, 25}));
  EXPECT_EQ(CellAt(10, 5), (platform::Cell{' ', 0x07}));
  EXPECT_EQ(Cursor(), (Place{1, 1}));
}

// One script through every rule, run once per output path.
platform::Screen RunScript(bool directVideo, bool checkSnow, Place& cursorAfter) {
  ResetMachine();
  console.directVideo = directVideo;
  console.checkSnow = checkSnow;
  console.textAttr = 0x4E;
  platform::Window(5, 3, 30, 6);
  Write("The quick brown fox jumps over the lazy dog\r\nline\ttwo\b\b!\n\n\n\n");
  PutCursor({60, 4});
  Write("right of it");
  PutCursor({7, 20});
  Write("below it, long enough to wrap\n");
  PutCursor({1, 1});
  console.textAttr = 0x71;
  Write("above\a");
  cursorAfter = Cursor();
  return platform::VideoCells();
}

TEST_F(ConsoleTest, BothOutputPathsGiveTheSameCells) {
  Place direct{}, bios{}, snow{};
  const platform::Screen viaMemory = RunScript(true, false, direct);
  EXPECT_EQ(RunScript(false, false, bios), viaMemory);
  EXPECT_EQ(RunScript(true, true, snow), viaMemory);
  EXPECT_EQ(bios, direct);
  EXPECT_EQ(snow, direct);
  // The wrap below the window kept row 20, so " wrap" went over the line's start.
  EXPECT_EQ(RowText(20, 5, 30), " wrapow it, long enough to");
}

}  // namespace
