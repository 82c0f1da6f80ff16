// The colour editor: the legend, the nine sample rows with their numbers in their own
// colours, and how the background and foreground answers make a colour.
#include "config/colour_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scan_codes.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "platform/pc/timer.h"

namespace {

class ColourEditorTest : public FakeMachineTest {
 protected:
  // The editor with keys typed ahead; a minute later the operator looks and presses q.
  void RunWith(std::string_view keys) {
    TypeKeys(keys);
    const uint64_t lookAt = platform::NowMs() + 60000;
    RunAt(lookAt, [&] {
      for (int row = 1; row <= 25; ++row) shown.push_back(RowText(row));
      sampleAttr = CellAt(19, 4).attr;
      digitsAttr = CellAt(44, 20).attr;
    });
    TypeKeysAt(lookAt, "q");
    ColourEditor();
  }
  std::vector<std::string> shown;  // rows 1 to 25, index 0 is row 1
  uint8_t sampleAttr = 0, digitsAttr = 0;
};

TEST_F(ColourEditorTest, ShowsTheLegendAndEveryColourWithItsNumbers) {
  const std::string before = RowText(12);
  RunWith("");
  EXPECT_EQ(shown[1].substr(2, 46), "                 Values of Colors       Bg  Fg");
  EXPECT_EQ(shown[2].substr(2, 7), "0=Black");
  EXPECT_EQ(shown[9].substr(2, 11), "7=LightGray");
  EXPECT_EQ(shown[11].substr(2, 15), "Only foreground");
  EXPECT_EQ(shown[13].substr(2, 12), " 9=LigthBlue");
  EXPECT_EQ(shown[19].substr(2, 10), "15 = White");
  // Row A in 70h: background 7, foreground 0 inside its 50-column bar.
  EXPECT_EQ(shown[3].substr(18, 50), "(A) Receive screen :     7  0                     ");
  EXPECT_EQ(sampleAttr, 0x70);
  // Row I in CEh: 12 and 14, blinking.
  EXPECT_EQ(shown[19].substr(18, 50), "(I) Blinking Effects:    12 14                    ");
  EXPECT_EQ(digitsAttr, 0xCE);
  EXPECT_EQ(shown[17].substr(18, 17), "(H) Delayed text:");
  EXPECT_EQ(shown[23].substr(3, 31), "Wich one would you change  < >?");
  EXPECT_EQ(shown[23].substr(39, 18), "   Stop with  Q   ");
  EXPECT_EQ(RowText(12), before);  // the whole screen given back
}

TEST_F(ColourEditorTest, BackgroundAndForegroundMakeTheColour) {
  RunWith("a1\r14\r");
  EXPECT_EQ(colours.receiveColour, 0x1E);
  EXPECT_EQ(sampleAttr, 0x1E);  // the row is drawn in its new colour
  EXPECT_TRUE(installation.coloursChanged);
}

// An empty background answer takes the previous one (0 at the first change).
TEST_F(ColourEditorTest, EmptyBackgroundKeepsThePreviousOne) {
  RunWith("b\r15\r");
  EXPECT_EQ(colours.transmitColour, 0x0F);
  shown.clear();
  RunWith("a12\r14\rb\r1\r");
  EXPECT_EQ(colours.transmitColour, 0xC1);
}

TEST_F(ColourEditorTest, EmptyForegroundLeavesTheColour) {
  RunWith("c5\r\r");
  EXPECT_EQ(colours.borderColour, kColourColours.borderColour);
}

TEST_F(ColourEditorTest, NumbersAboveFifteenAreAskedAgain) {
  RunWith("d16\r$10\r$0F\r16\r9\r");
  EXPECT_EQ(colours.errorColour, 0xF9);
}

// Keys other than a to i and q ask again, extended keys (Down is 0 and "P") included;
// q at once still counts as a change of colours.
TEST_F(ColourEditorTest, OtherKeysAskAgainAndQuitCountsAsAChange) {
  TypeExtendedKey(key::kDown);
  RunWith("zJ");
  EXPECT_EQ(colours, kColourColours);
  EXPECT_TRUE(installation.coloursChanged);
}

TEST(HexDigitNumber, GivesTheDigitsValue) {
  EXPECT_EQ(HexDigitNumber('0'), "0");
  EXPECT_EQ(HexDigitNumber('9'), "9");
  EXPECT_EQ(HexDigitNumber('A'), "10");
  EXPECT_EQ(HexDigitNumber('F'), "15");
}

}  // namespace
