// The terminal screen: its frame, and which pane a character reaches by its colour,
// with wrapping, scrolling, tabs and the transmit pane's word wrap.
#include "screen/panes.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/operating_modes.h"
#include "platform/pc/console.h"
#include "screen/keys.h"
#include "screen/primitives.h"
#include "serial/com_port.h"

namespace {

using platform::console;

Place At(PanePosition p) {
  return {p.column, p.row};
}

void Receive(std::string_view text, uint8_t attr) {
  console.textAttr = attr;
  for (char c : text) PaneWriteChar(uint8_t(c));
}

class PanesTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    SaveCursorShape();
    DrawTerminalScreen();
  }
};

TEST_F(PanesTest, TerminalScreenLayout) {
  const std::string line(78, '\xCD');
  std::string top = "\xC9" + line + "\xBB";
  top.replace(34, 9, " Receive ");
  std::string divider = "\xCC" + line + "\xB9";
  divider.replace(29, 21, " Commands & Transmit ");
  EXPECT_EQ(RowText(1), top);
  EXPECT_EQ(RowText(18), divider);
  EXPECT_EQ(RowText(24), "\xC8" + line + "\xBC");
  for (int r : {2, 17, 19, 23}) EXPECT_EQ(RowText(r), "\xBA" + std::string(78, ' ') + "\xBA");
  EXPECT_EQ(CellAt(1, 1).attr, colours.borderColour);
  EXPECT_EQ(CellAt(35, 1).attr, colours.receiveColour);
  EXPECT_EQ(CellAt(1, 18).attr, colours.borderColour);
  EXPECT_EQ(CellAt(30, 18).attr, colours.transmitColour);
  EXPECT_EQ(CellAt(2, 2).attr, colours.receiveColour);
  EXPECT_EQ(CellAt(79, 17).attr, colours.receiveColour);
  EXPECT_EQ(CellAt(2, 19).attr, colours.transmitColour);
  EXPECT_EQ(CellAt(79, 23).attr, colours.transmitColour);
  EXPECT_EQ(Cursor(), (Place{2, 19}));
  EXPECT_EQ(At(panes.receiveCursor), (Place{2, 17}));
}

TEST_F(PanesTest, SeventyEightLettersFillTheBottomRowAndScrollAtOnce) {
  Receive("old", colours.receiveColour);
  ClearReceivePane();
  EXPECT_EQ(Cursor(), (Place{2, 17}));
  std::string letters;
  for (int i = 0; i < 78; ++i) letters += char('A' + i % 26);
  Receive(letters, colours.receiveColour);
  EXPECT_EQ(RowText(16, 2, 79), letters);
  EXPECT_EQ(RowText(17, 2, 79), std::string(78, ' '));
  EXPECT_EQ(RowText(15, 2, 79), std::string(78, ' '));
  EXPECT_EQ(At(panes.receiveCursor), (Place{2, 17}));
  Receive("!", colours.receiveColour);
  EXPECT_EQ(CellAt(2, 17).ch, '!');
  EXPECT_EQ(Cursor(), (Place{2, 19}));  // the visible cursor is back in the transmit pane
}

TEST_F(PanesTest, TypedSpaceBreaksTheLineFromColumn67) {
  TransmitPaneWriteText(std::string(64, 'w'));
  ASSERT_EQ(At(panes.transmitCursor), (Place{66, 19}));
  TransmitPaneWriteText(" ");  // at column 66: echoed
  EXPECT_EQ(At(panes.transmitCursor), (Place{67, 19}));
  EXPECT_EQ(keys.pendingCount, 0);
  TransmitPaneWriteText(" ");  // at column 67: a line break instead
  EXPECT_EQ(At(panes.transmitCursor), (Place{2, 19}));
  EXPECT_EQ(CellAt(67, 19), (platform::Cell{' ', colours.transmitColour}));
  ASSERT_EQ(keys.pendingCount, 2);
  EXPECT_EQ(keys.pendingKeys[1], 0x0D);
  EXPECT_EQ(keys.pendingKeys[2], 0x0A);  // the top of the stack: LF comes off first
  TransmitPaneWriteText("\n\rnext");
  EXPECT_EQ(RowText(20, 2, 5), "next");
  EXPECT_EQ(RowText(19, 2, 66), std::string(64, 'w') + " ");
}

TEST_F(PanesTest, OtherAttributesReachNoPaneButTheCursorReturns) {
  TransmitPaneWriteText("ab");
  PlaceCursor(40, 10);
  const platform::Screen before = platform::VideoCells();
  Receive("Z\n", colours.errorColour);
  EXPECT_EQ(platform::VideoCells(), before);
  EXPECT_EQ(Cursor(), (Place{4, 19}));
}

TEST_F(PanesTest, ReceiveColourEqualToTransmitColourWritesBothPanes) {
  colours.receiveColour = colours.transmitColour;
  Receive("Q", colours.transmitColour);
  EXPECT_EQ(CellAt(2, 17), (platform::Cell{'Q', colours.transmitColour}));
  EXPECT_EQ(CellAt(2, 19), (platform::Cell{'Q', colours.transmitColour}));
  EXPECT_EQ(Cursor(), (Place{3, 19}));
}

// Received text that reaches the transmit pane (its colour made equal to the transmit
// colour) breaks the line there too, but queues no line end to be sent as typed keys.
TEST_F(PanesTest, ReceivedTextInTheTransmitPaneQueuesNoKeys) {
  for (uint8_t ColourSet::*same : {&ColourSet::receiveColour, &ColourSet::delayedTextColour}) {
    colours = kColourColours;
    colours.*same = colours.transmitColour;
    keys.pendingCount = 0;
    ClearTransmitPane();
    Receive(std::string(70, 'r') + " x", colours.transmitColour);
    EXPECT_EQ(keys.pendingCount, 0);
    EXPECT_EQ(At(panes.transmitCursor), (Place{3, 20}));  // the line was broken at the space
    TransmitPaneWriteText(std::string(66, 't') + " ");    // typed text still queues them
    EXPECT_EQ(keys.pendingCount, 2);
  }
}

TEST_F(PanesTest, DelayedTextKeepsItsColourInTheReceivePane) {
  Receive("D", colours.delayedTextColour);
  Receive("R", colours.receiveColour);
  EXPECT_EQ(CellAt(2, 17), (platform::Cell{'D', colours.delayedTextColour}));
  EXPECT_EQ(CellAt(3, 17), (platform::Cell{'R', colours.receiveColour}));
  EXPECT_EQ(RowText(19, 2, 3), "  ");
}

TEST_F(PanesTest, TabRunsToTheNextStop) {
  const struct {
    int from;
    int onRow;    // spaces written on the starting row
    int nextRow;  // spaces continued on the next row
    int to;
  } cases[] = {{2, 7, 0, 9}, {9, 8, 0, 17}, {73, 7, 7, 9}, {74, 6, 7, 9}};
  for (const auto& c : cases) {
    ClearReceivePane();
    console.textAttr = colours.delayedTextColour;  // the tab's spaces show by colour
    panes.receiveCursor = {uint8_t(c.from), 16};
    ReceivePaneTab();
    int first = 0, second = 0;
    for (int col = 2; col <= 79; ++col) {
      first += CellAt(col, 16).attr == colours.delayedTextColour;
      second += CellAt(col, 17).attr == colours.delayedTextColour;
    }
    EXPECT_EQ(first, c.onRow) << c.from;
    EXPECT_EQ(second, c.nextRow) << c.from;
    const Place expected{c.to, c.nextRow ? 17 : 16};
    EXPECT_EQ(At(panes.receiveCursor), expected) << c.from;
    EXPECT_EQ(Cursor(), At(panes.transmitCursor));
  }
}

TEST_F(PanesTest, LineFeedMovesDownAndCarriageReturnGoesBack) {
  Receive("AB\n", colours.receiveColour);
  EXPECT_EQ(At(panes.receiveCursor), (Place{4, 17}));  // bottom row: scrolled, row kept
  EXPECT_EQ(RowText(16, 2, 3), "AB");
  Receive("\r", colours.receiveColour);
  EXPECT_EQ(At(panes.receiveCursor), (Place{2, 17}));
  TransmitPaneWriteText("CD\n");
  EXPECT_EQ(At(panes.transmitCursor), (Place{4, 20}));
  TransmitPaneWriteText("\r");
  EXPECT_EQ(At(panes.transmitCursor), (Place{2, 20}));
  TransmitPaneWriteText("\n\n\n\nE");  // the fourth LF scrolls the pane at row 23
  EXPECT_EQ(RowText(18, 2, 3), std::string(2, '\xCD'));
  EXPECT_EQ(RowText(19, 2, 3), "  ");
  EXPECT_EQ(RowText(22, 2, 3), "  ");
  EXPECT_EQ(CellAt(2, 23).ch, 'E');
}

TEST_F(PanesTest, ClearTransmitTextClearsThePaneAndSendsTheTcFrame) {
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  wire->sent.clear();
  TransmitPaneWriteText("typed\nline");
  ClearTransmitText();
  for (int r = 19; r <= 23; ++r) EXPECT_EQ(RowText(r, 2, 79), std::string(78, ' '));
  EXPECT_EQ(At(panes.transmitCursor), (Place{2, 19}));
  EXPECT_EQ(Cursor(), (Place{2, 19}));
  EXPECT_EQ(wire->SentText(), "\x01OTC\x17");
}

}  // namespace
