// Cell output, frames, save slots and the line editor, on both output paths.
#include "screen/primitives.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_machine.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"

namespace {

using platform::Cell;
using platform::console;

enum class Path { kDirect, kBios, kSnow };

// Every test runs on each path: direct memory, BIOS by choice, BIOS for snow.
class PrimitivesTest : public FakeMachineTest, public ::testing::WithParamInterface<Path> {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    // kSnow keeps directVideo set and adds checkSnow, so it reaches BIOS output through the snow
    // check, while kBios gets there by directVideo being off.
    console.directVideo = GetParam() != Path::kBios;
    console.checkSnow = GetParam() == Path::kSnow;
    SaveCursorShape();
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, PrimitivesTest,
                         ::testing::Values(Path::kDirect, Path::kBios, Path::kSnow),
                         [](const ::testing::TestParamInfo<Path>& info) {
                           // Test names may hold only letters, digits and underscores, and these
                           // suffixes show which path failed.
                           return std::string(info.param == Path::kDirect ? "Direct"
                                              : info.param == Path::kBios ? "Bios"
                                                                          : "Snow");
                         });

// A screen with a different character and attribute in each cell.
void FillPattern() {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // Writes video memory directly, so the pattern does not depend on the path under test. A
      // cell is two bytes, character low and attribute high: row 2, column 1 is at offset 160 and
      // gets 0x0F05, from 2 * 7 + 1 = 15 and 2 + 3 = 5.
      platform::PokeWord(platform::kColourSegment, uint16_t(((r - 1) * 80 + c - 1) * 2),
                         uint16_t((r * 7 + c) % 256 << 8 | (r + c * 3) % 256));
    }
  }
}

TEST_P(PrimitivesTest, WriteInPlaceClipsAtColumn80WithoutScrolling) {
  FillPattern();
  const std::string row24 = RowText(24);
  console.textAttr = 0x4F;
  PlaceCursor(75, 25);
  // A to E take columns 75 to 79, then F to J overwrite each other in column 80, so J remains and
  // the cursor stays there. A scroll from the bottom right cell would have changed row 24.
  WriteInPlace("ABCDEFGHIJ");
  EXPECT_EQ(RowText(25, 75, 80), "ABCDEJ");
  EXPECT_EQ(CellAt(80, 25), (Cell{'J', 0x4F}));
  EXPECT_EQ(Cursor(), (Place{80, 25}));
  EXPECT_EQ(RowText(24), row24);
  PlaceCursor(3, 25);
  WriteInPlace("xyz");
  EXPECT_EQ(RowText(25, 3, 5), "xyz");
  EXPECT_EQ(Cursor(), (Place{6, 25}));
}

TEST_P(PrimitivesTest, SaveAndRestoreGiveBackTheExactCells) {
  FillPattern();
  const platform::Screen original = platform::VideoCells();
  SaveRect(2, 10, 5, 30, 12);
  console.textAttr = 0x1F;
  // The frame covers the whole saved rectangle and leaves a smaller window set. RestoreRect must
  // therefore put back the cells and also the full-screen window.
  DrawFrame(5, 3, 40, 15);
  platform::ConsoleWrite("overwritten");
  RestoreRect(2, 10, 5, 30, 12);
  for (int r = 5; r <= 12; ++r) {
    for (int c = 10; c <= 30; ++c) ASSERT_EQ(CellAt(c, r), original[(r - 1) * 80 + c - 1]);
  }
  EXPECT_EQ((Place{console.windowLeft, console.windowTop}), (Place{1, 1}));
  EXPECT_EQ((Place{console.windowRight, console.windowBottom}), (Place{80, 25}));
  // A slot keeps cells by their screen position, so restoring a region outside the saved one
  // brings back the slot's zero bytes, not blanks. Column 33 keeps the frame's blank, which shows
  // that nothing beyond the rectangle is written.
  RestoreRect(2, 31, 5, 32, 6);  // never saved: zero bytes
  EXPECT_EQ(CellAt(31, 5), (Cell{0, 0}));
  EXPECT_EQ(CellAt(32, 6), (Cell{0, 0}));
  EXPECT_EQ(CellAt(33, 6).ch, ' ');
}

TEST_P(PrimitivesTest, SlotsAndRectanglesOutsideTheScreenAreCutOrRefused) {
  FillPattern();
  const platform::Screen original = platform::VideoCells();
  SaveRect(0, 1, 1, 80, 25);
  SaveRect(6, 1, 1, 80, 25);
  SaveRect(3, 70, 20, 255, 255);  // cut to columns 70-80, rows 20-50
  platform::ClrScr();
  // Slots 0 and 6 are refused both when saving and when restoring: the screen stays as ClrScr left
  // it, with neither the pattern nor zero bytes.
  RestoreRect(6, 1, 1, 80, 25);
  RestoreRect(0, 1, 1, 80, 25);
  EXPECT_EQ(CellAt(1, 1), (Cell{' ', 0x07}));
  // The restore is cut to the screen too, from 0 up as well as from 255 down. It covers more than
  // was saved, so column 69 gets zero bytes.
  RestoreRect(3, 0, 0, 255, 255);
  EXPECT_EQ(CellAt(70, 20), original[19 * 80 + 69]);
  EXPECT_EQ(CellAt(80, 25), original[24 * 80 + 79]);
  EXPECT_EQ(CellAt(69, 20), (Cell{0, 0}));
  // The slot is indexed by column first, then row, both from 0: [79][24] is column 80, row 25.
  EXPECT_EQ(screen.saveSlots[3].chars[79][24], original[24 * 80 + 79].ch);
}

TEST_P(PrimitivesTest, SaveRectKeepsTheCursorAndRestoreRectLeavesItByPath) {
  FillPattern();
  PlaceCursor(7, 9);
  SaveRect(1, 10, 5, 30, 12);
  // Reading cells through the BIOS means moving the cursor over them, so SaveRect has to put it
  // back on each path.
  EXPECT_EQ(Cursor(), (Place{7, 9}));
  EXPECT_FALSE(platform::CursorHidden());
  PlaceCursor(7, 9);
  RestoreRect(1, 10, 5, 30, 12);
  // Setting the full-screen window homes the cursor; the BIOS path then walks it over
  // the cells to the last one.
  const Place expected = GetParam() == Path::kDirect ? Place{1, 1} : Place{30, 12};
  EXPECT_EQ(Cursor(), expected);
  EXPECT_FALSE(platform::CursorHidden());
}

TEST_P(PrimitivesTest, DrawFrameLeavesAClearedWindowInside) {
  FillPattern();
  console.textAttr = 0x2E;
  DrawFrame(5, 1, 75, 25);
  // The window lies one cell inside the frame on each side and is left set for the caller, with
  // the cursor at its top left. Columns 5 to 75 are 71 wide, which leaves 69 between the corners.
  EXPECT_EQ((Place{console.windowLeft, console.windowTop}), (Place{6, 2}));
  EXPECT_EQ((Place{console.windowRight, console.windowBottom}), (Place{74, 24}));
  EXPECT_EQ(Cursor(), (Place{6, 2}));
  EXPECT_FALSE(platform::CursorHidden());
  EXPECT_EQ(RowText(1, 5, 75), "\xC9" + std::string(69, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(25, 5, 75), "\xC8" + std::string(69, '\xCD') + "\xBC");
  for (int r = 2; r <= 24; ++r) {
    ASSERT_EQ(RowText(r, 5, 75), "\xBA" + std::string(69, ' ') + "\xBA");
    ASSERT_EQ(CellAt(5, r).attr, 0x2E);
    ASSERT_EQ(CellAt(40, r).attr, 0x2E);
  }
  EXPECT_EQ(CellAt(75, 25).attr, 0x2E);
  EXPECT_EQ(CellAt(4, 10).attr, uint8_t((10 * 7 + 4) % 256));  // outside: untouched
}

TEST_P(PrimitivesTest, PlaceCursorIgnoresPositionsOffTheScreen) {
  PlaceCursor(12, 7);
  // Each entry is just outside one limit, and the last has both values at the byte maximum.
  // Columns 1 to 80 and rows 1 to 50 are accepted, even though the tests' screen shows 25 rows.
  const Place offScreen[] = {{0, 1}, {81, 1}, {1, 0}, {1, 51}, {255, 255}};
  for (const Place& p : offScreen) {
    PlaceCursor(uint8_t(p.column), uint8_t(p.row));
    EXPECT_EQ(Cursor(), (Place{12, 7}));
  }
  PlaceCursor(80, 50);
  EXPECT_EQ(Cursor(), (Place{80, 50}));
}

TEST_P(PrimitivesTest, WriteAtAndBlankFieldUseConsoleOutput) {
  console.textAttr = 0x1E;
  platform::Window(2, 2, 10, 5);
  // The position counts from the screen's corner, not the window's, yet the text still wraps
  // inside the window: "abc" fills columns 8 to 10 and "de" goes on at column 2 of the next row.
  // The given attribute applies to this text only.
  WriteAt(8, 3, 0x4F, "abcde");
  EXPECT_EQ(RowText(3, 8, 10), "abc");
  EXPECT_EQ(RowText(4, 2, 3), "de");  // wrapped at the window's right edge
  EXPECT_EQ(CellAt(3, 4).attr, 0x4F);
  EXPECT_EQ(console.textAttr, 0x1E);
  EXPECT_EQ(Cursor(), (Place{4, 4}));
  // Blanks exactly two cells in the current attribute and puts the cursor back, unlike WriteAt,
  // which leaves it after its text.
  BlankField(8, 3, 2);
  EXPECT_EQ(RowText(3, 8, 10), "  c");
  EXPECT_EQ(CellAt(8, 3).attr, 0x1E);
  EXPECT_EQ(Cursor(), (Place{4, 4}));
}

// Not parameterised, so the line editor runs only with the output settings the fake machine starts
// with.
class ReadLineTest : public FakeMachineTest {};

TEST_F(ReadLineTest, EditsOneUpperCaseLine) {
  constexpr uint8_t kF1 = 0x3B, kLeft = 0x4B;
  // Extended keys arrive as a zero and then a scan code, and both must be swallowed: 0x3B alone
  // would add ';' to "A1B". Left does not move the cursor, so the two backspaces after it delete b
  // and then a. ESC empties the text but leaves the typed letters on the screen.
  const struct {
    const char* before;
    int extended;  // scan code typed after `before`, or 0
    const char* after;
    const char* text;
    const char* shown;  // columns 20 to 25 of row 8
  } cases[] = {
      {"abc\bd\r", 0, "", "ABD", "ABD   "},
      {"\bx\r", 0, "", "X", "X     "},  // BS at the start column does nothing
      {"a1", kF1, "b\r", "A1B", "A1B   "},
      {"ab", kLeft, "\b\bc\r", "C", "C     "},
      {"q-z", 0, "\x1b", "", "Q-Z   "},
      {"", 0, "\x1b", "", "      "},
  };
  for (const auto& c : cases) {
    ResetMachine();
    PlaceCursor(20, 8);
    TypeKeys(c.before);
    if (c.extended) TypeExtendedKey(uint8_t(c.extended));
    TypeKeys(c.after);
    // The old contents must not survive, either in a finished line or after ESC.
    Text text = "old";
    ReadLine(text);
    EXPECT_EQ(text.str(), c.text) << c.before;
    EXPECT_EQ(RowText(8, 20, 25), c.shown) << c.before;
    // The key that ends the line is consumed as well, so it cannot reach whatever reads the
    // keyboard next.
    EXPECT_FALSE(platform::KeyPressed()) << c.before;
  }
}

TEST_F(ReadLineTest, StoresAtMost255Characters) {
  PlaceCursor(1, 1);
  // The 45 keys beyond the limit are read but not stored, and Enter still ends the line.
  TypeKeys(std::string(300, 'k') + "\r");
  Text text;
  ReadLine(text);
  EXPECT_EQ(text.str(), std::string(255, 'K'));
}

TEST(ExpandTabsTest, TabsRunToTheNextMultipleOfEight) {
  // Offsets count from 0: the tab in "ab\tc" is at 2 and becomes 6 spaces, while one at 8 is
  // already on a stop and becomes a full 8. After 250 letters the next stop is 256, but only 5
  // spaces fit within 255, and the b is dropped.
  const struct {
    std::string in, out;
  } cases[] = {
      {"\t", std::string(8, ' ')},
      {"ab\tc", "ab      c"},
      {"abcdefgh\tx", "abcdefgh        x"},
      {"\t\ta", std::string(16, ' ') + "a"},
      {"", ""},
      {"no tabs", "no tabs"},
      {std::string(250, 'a') + "\tb", std::string(250, 'a') + "     "},  // stops at 255
  };
  for (const auto& c : cases) {
    Text line(c.in);
    ExpandTabs(line);
    EXPECT_EQ(line.str(), c.out) << c.in;
  }
}

}  // namespace
