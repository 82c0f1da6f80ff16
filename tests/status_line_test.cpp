// The status line's cells, the clock and maildrop indicator on the top edge, the key
// bar over the divider and the help screen, as the operator sees them.
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "platform/pc/video.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "serial/com_port.h"

namespace {

// Columns 62 to 80: the port and program items.
std::string PortAndProgram(int port) {
  return '\xB3' + ("COM" + std::to_string(port)) + '\xB3' + "TELVARA 1.15 ";
}

class StatusLineTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    statusState = StatusState{};
    SaveCursorShape();
    DrawTerminalScreen();
  }
  static void Link(LinkState state, ModeFamily family) {
    linkStatus.linkState = state;
    linkStatus.modeFamily = family;
  }
};

TEST_F(StatusLineTest, ItemsCoverTheRowAtFixedColumns) {
  const struct {
    LinkState state;
    ModeFamily family;
    const char* call;
    const char* arq;
    bool sending, wordOut;
    uint16_t baud;
    uint8_t port;
    std::string items;  // columns 1 to 61
  } cases[] = {
      {LinkState::kConnected, 'P', "DL1ABCDEF", " OVER ", true, false, 9600, 1,
       " F1=Help  PACTOR  CONNECT  DL1ABCD OVER  TRANS  WO Off 9600Bd"},
      {LinkState::kStandby, 'P', "", " IDLE ", false, true, 300, 2,
       " F1=Help  PACTOR    STB            IDLE         WO On   300Bd"},
      {LinkState::kListen, 'P', "", " IDLE ", false, false, 19200, 4,
       " F1=Help  PACTOR   LISTEN          IDLE  RECV.  WO Off19200Bd"},
      {LinkState::kCalling, 'A', "K1A", " PHAS.", false, false, 9600, 1,
       " F1=Help  AMTOR   CALLING  K1A     PHAS.        WO Off 9600Bd"},
      {LinkState::kUnproto, 'A', "K1A", "      ", false, false, 9600, 1,
       " F1=Help  AMTOR     FEC                         WO Off 9600Bd"},
      {LinkState::kUnproto, 'P', "", "      ", true, false, 9600, 1,
       " F1=Help  PACTOR   UNPRO                 TRANS  WO Off 9600Bd"},
      {LinkState::kNone, 0, "", "", false, false, 9600, 1,
       " F1=Help                                        WO Off 9600Bd"},
  };
  for (const auto& c : cases) {
    Link(c.state, c.family);
    linkStatus.partnerCall = c.call;
    linkStatus.statusText = c.arq;
    linkStatus.sending = c.sending;
    operating.wordOut = c.wordOut;
    settings.baudRate = c.baud;
    settings.comPort = c.port;
    DrawStatusLine();
    EXPECT_EQ(RowText(25), c.items + PortAndProgram(c.port)) << c.items;
    EXPECT_EQ(CellAt(18, 25).attr,
              c.state == LinkState::kConnected ? colours.delayedTextColour : colours.status1Colour);
    EXPECT_EQ(CellAt(41, 25).attr, c.sending ? colours.errorColour : colours.status2Colour);
  }
}

TEST_F(StatusLineTest, AttributesOfTheConnectedLine) {
  Link(LinkState::kConnected, 'P');
  linkStatus.partnerCall = "DL1ABCDEF";
  linkStatus.statusText = " OVER ";
  linkStatus.sending = true;
  DrawStatusLine();
  const struct {
    int first, last;
    uint8_t attr;
  } spans[] = {{1, 9, colours.status1Colour},       {10, 17, colours.status2Colour},
               {18, 26, colours.delayedTextColour}, {27, 34, colours.status2Colour},
               {35, 40, colours.status1Colour},     {41, 47, colours.errorColour},
               {48, 54, colours.status1Colour},     {55, 80, colours.status2Colour}};
  for (const auto& s : spans) {
    for (int col = s.first; col <= s.last; ++col) ASSERT_EQ(CellAt(col, 25).attr, s.attr) << col;
  }
}

// Drawn from inside the receive pane's window, as after received text: nothing else
// changes, and the cursor comes back where it was, visible.
TEST_F(StatusLineTest, LeavesTheScreenAboveAndTheCursorAlone) {
  platform::console.textAttr = colours.receiveColour;
  PaneWriteChar('R');
  PlaceCursor(7, 20);
  std::vector<std::string> above;
  for (int r = 1; r <= 24; ++r) above.push_back(RowText(r));
  DrawStatusLine();
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(RowText(r), above[r - 1]) << r;
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_FALSE(platform::CursorHidden());
}

TEST_F(StatusLineTest, MaildropCheckAndDumbTerminalShowOnlyTheirMessageSilently) {
  const struct {
    bool maildropCheck, dumbTerminal;
    std::string row;
  } cases[] = {
      {true, false,
       std::string(13, ' ') + "****   Maildrop Check   Back to terminal with F9   ****" +
           std::string(12, ' ')},
      {true, true,
       std::string(13, ' ') + "****   Maildrop Check   Back to terminal with F9   ****" +
           std::string(12, ' ')},
      {false, true,
       std::string(18, ' ') + "****   Dumb   Terminal   Back with F10   ****" +
           std::string(17, ' ')},
  };
  for (const auto& c : cases) {
    ResetMachine();
    settings.errorDisplayTime = 300;
    Link(LinkState::kConnected, 'P');
    hostModeState.maildropCheck = c.maildropCheck;
    hostModeState.dumbTerminal = c.dumbTerminal;
    const uint64_t t0 = platform::NowMs();
    DrawStatusLine();
    EXPECT_EQ(RowText(25), c.row);
    EXPECT_EQ(CellAt(1, 25).attr, colours.errorColour);
    EXPECT_EQ(platform::NowMs(), t0 + 300);
    EXPECT_TRUE(platform::SpeakerRecord().empty());  // alerts are on ('m') by default
  }
}

TEST_F(StatusLineTest, ClockChangesOncePerMinuteAndNeverDelaysReceivedData) {
  platform::SetVirtualWallClock({2026, 3, 5, 4}, {10, 59, 30, 0});
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  panes.transmitCursor = {9, 21};
  UpdateClock();
  EXPECT_EQ(RowText(1, 22, 28), " 10:59 ");
  EXPECT_EQ(CellAt(22, 1).attr, colours.borderColour);
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(CursorRow(), 21);

  WriteAt(22, 1, colours.borderColour, "-------");
  UpdateClock();  // same minute: not written again
  EXPECT_EQ(RowText(1, 22, 28), "-------");

  platform::Delay(30000);
  UpdateClock();
  EXPECT_EQ(RowText(1, 22, 28), " 11:00 ");

  platform::Delay(60000);
  wire->DeliverNow("x");
  platform::Delay(1);
  UpdateClock();
  EXPECT_EQ(RowText(1, 22, 28), " 11:00 ");

  ComReadByte();
  UpdateClock();
  EXPECT_EQ(RowText(1, 22, 28), " 11:01 ");
  EXPECT_EQ(statusState.timeShown.str(), "11:01");
}

// A program left running over midnight shows the new day beside the new time.
TEST_F(StatusLineTest, TheDateTurnsWithTheClockAtMidnight) {
  platform::SetVirtualWallClock({2026, 12, 31, 4}, {23, 59, 30, 0});
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  UpdateClock();
  EXPECT_EQ(RowText(1, 7, 28), " 31.12.2026 \xCD\xCD\xCD 23:59 ");
  platform::Delay(30000);
  UpdateClock();
  EXPECT_EQ(RowText(1, 7, 28), " 01.01.2027 \xCD\xCD\xCD 00:00 ");
  EXPECT_EQ(CellAt(7, 1).attr, colours.borderColour);
}

TEST_F(StatusLineTest, MaildropIndicatorOnTheTopEdge) {
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  wire->DeliverNow("x");  // a waiting byte holds the clock, not the indicator
  platform::Delay(1);
  linkStatus.maildropOn = true;
  UpdateClock();
  EXPECT_EQ(RowText(1, 65, 77), " MailDrop on ");
  for (int col = 65; col <= 77; ++col) EXPECT_EQ(CellAt(col, 1).attr, colours.errorColour);
  linkStatus.maildropOn = false;
  UpdateClock();
  EXPECT_EQ(RowText(1, 65, 77), std::string(13, '\xCD'));
  for (int col = 65; col <= 77; ++col) EXPECT_EQ(CellAt(col, 1).attr, colours.borderColour);

  const uint64_t writes = platform::VideoWrites();
  UpdateClock();
  EXPECT_EQ(platform::VideoWrites(), writes) << "shown already: not written again";
  WriteAt(70, 1, colours.errorColour, "x");
  UpdateClock();
  EXPECT_EQ(RowText(1, 65, 77), std::string(13, '\xCD')) << "drawn over: written again";
  EXPECT_EQ(CellAt(70, 1).attr, colours.borderColour);
}

TEST_F(StatusLineTest, KeyBarLabelsFollowTheModeFamily) {
  const struct {
    ModeFamily family;
    std::string bar;  // columns 2 to 79
    uint8_t f7Attr;
  } cases[] = {
      {'P', "F2 Pactor F3 Amtor F5 Call F6 Listen F7 Unpro F8 CQ F9  MDC F10   Dumb Term.  ",
       colours.borderColour},
      {'A', "F2 Pactor F3 Amtor F5 Call F6 Listen F7  Fec  F8 CQ F9  MDC F10   Dumb Term.  ",
       colours.borderColour},
      {0, "F2 Pactor F3 Amtor F5 Call F6 Listen F7       F8 CQ F9  MDC F10   Dumb Term.  ",
       colours.status2Colour},
  };
  const std::string divider = RowText(18);
  for (const auto& c : cases) {
    linkStatus.modeFamily = c.family;
    PlaceCursor(5, 20);
    ShowKeyBar();
    EXPECT_EQ(RowText(18, 2, 79), c.bar);
    EXPECT_EQ(CellAt(2, 18).attr, colours.status2Colour);
    EXPECT_EQ(CellAt(4, 18).attr, colours.borderColour);
    EXPECT_EQ(CellAt(41, 18).attr, c.f7Attr);
    EXPECT_EQ(CellAt(79, 18).attr, colours.borderColour);
    EXPECT_TRUE(statusState.keyBarShown);
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(CursorRow(), 20);
    RestoreRect(5, 2, 18, 79, 18);  // as the main loop takes the bar away
    EXPECT_EQ(RowText(18), divider);
  }
}

// After received text the receive pane's window is in force; the bar's last label ends
// on its right edge and must not scroll the pane.
TEST_F(StatusLineTest, KeyBarDoesNotScrollTheReceivePane) {
  platform::console.textAttr = colours.receiveColour;
  for (char c : std::string("hello")) PaneWriteChar(uint8_t(c));
  ShowKeyBar();
  EXPECT_EQ(RowText(17, 2, 6), "hello");
  EXPECT_EQ(RowText(16, 2, 6), "     ");
}

TEST_F(StatusLineTest, NoKeyBarInTheDumbTerminal) {
  hostModeState.dumbTerminal = true;
  const std::string divider = RowText(18);
  ShowKeyBar();
  EXPECT_EQ(RowText(18), divider);
  EXPECT_FALSE(statusState.keyBarShown);
}

// At a given machine time: copies the screen, then presses a key.
class SnapshotThenKey : public platform::EventSource {
 public:
  explicit SnapshotThenKey(uint64_t atMs) : atMs_(atMs) { platform::AddEventSource(this); }
  ~SnapshotThenKey() override { platform::RemoveEventSource(this); }
  std::optional<uint64_t> DueMs() const override {
    return taken_ ? std::nullopt : std::optional<uint64_t>(atMs_);
  }
  void Service(short) override {
    shot = platform::VideoCells();
    taken_ = true;
    platform::PushKey('q');
  }
  platform::Screen shot{};

 private:
  uint64_t atMs_;
  bool taken_ = false;
};

struct Shown {
  int column, row;
  std::string text;
  uint8_t attr;
};

std::string ShotText(const platform::Screen& s, int column, int row, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += char(s[(row - 1) * platform::kColumns + column - 1 + int(i)].ch);
  }
  return text;
}

uint8_t ShotAttr(const platform::Screen& s, int column, int row) {
  return s[(row - 1) * platform::kColumns + column - 1].attr;
}

TEST_F(StatusLineTest, HelpLinesFollowTheState) {
  const uint8_t dialog = colours.dialogColour, error = colours.errorColour;
  const std::string blanks(36, ' ');
  const struct {
    LinkState state;
    ModeFamily family;
    const char* diskLog;
    std::vector<Shown> shown;
  } cases[] = {
      {LinkState::kConnected,
       'P',
       "ON",
       {{6, 2, "F2  - DISCONNECT", error},
        {38, 2, "F3  - Amtor STB ", dialog},
        {38, 3, "F5  ", dialog},
        {6, 4, "F6  - LISTEN ON", dialog},
        {38, 4, "F7  - Unproto(100 Bd),FEC ON", dialog},
        {6, 14, "ALT-I  - Extra INFO disklog", dialog},
        {6, 15, "ALT-L  - disk LOGBOOK", dialog}}},
      {LinkState::kCalling,
       'P',
       "ON",
       {{6, 2, "F2  - STOP Calling", error}, {38, 2, "F3  - Amtor STB", dialog}}},
      {LinkState::kCalling,
       'A',
       "on",
       {{6, 2, "F2  - Pactor STB", dialog},
        {38, 2, "F3  - STOP Calling", error},
        {6, 14, blanks.substr(0, 27), dialog},
        {6, 15, "ALT-L  - vek's LOGBOOK", dialog}}},
      {LinkState::kConnected, 'A', "ON", {{38, 2, "F3  - DISCONNECT  ", error}}},
      {LinkState::kListen,
       'P',
       "ON",
       {{6, 4, "F6  - LISTEN OFF", error}, {38, 3, "F5  - CALL a station", dialog}}},
      {LinkState::kUnproto, 'A', "ON", {{38, 4, "F7  - Unproto, FEC OFF      ", error}}},
  };
  for (const auto& c : cases) {
    Link(c.state, c.family);
    settings.diskLog = c.diskLog;
    SnapshotThenKey help(platform::NowMs() + 1000);
    ShowHelp();
    for (const Shown& s : c.shown) {
      EXPECT_EQ(ShotText(help.shot, s.column, s.row, s.text.size()), s.text)
          << c.state << c.family << " row " << s.row;
      EXPECT_EQ(ShotAttr(help.shot, s.column, s.row), s.attr) << c.state << " row " << s.row;
    }
    EXPECT_EQ(ShotText(help.shot, 38, 13, 36), "ALT-F  - Write received data in FILE");
    EXPECT_EQ(ShotText(help.shot, 55, 24, 17), "  Press any key  ");
    EXPECT_EQ(ShotAttr(help.shot, 55, 24), colours.blinkColour);
    EXPECT_EQ(ShotAttr(help.shot, 6, 21), error);
    EXPECT_EQ(ShotAttr(help.shot, 5, 1), dialog);  // the frame
  }
}

TEST_F(StatusLineTest, HelpWaitsForAKeyDropsTheRestAndRestoresTheScreen) {
  PlaceCursor(11, 22);
  const platform::Screen before = platform::VideoCells();
  TypeKeys("ab");
  const uint64_t t0 = platform::NowMs();
  ShowHelp();
  EXPECT_EQ(platform::VideoCells(), before);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::NowMs(), t0 + 100);
  EXPECT_EQ(CursorColumn(), 11);
  EXPECT_EQ(CursorRow(), 22);
  EXPECT_EQ(platform::console.textAttr, colours.transmitColour);

  SnapshotThenKey late(t0 + 5000);  // with no key typed, the help stays up until one comes
  ShowHelp();
  EXPECT_EQ(platform::NowMs(), t0 + 5100);
  EXPECT_EQ(ShotText(late.shot, 6, 6, 26), "F10 - Toggle Dumb Terminal");
}

}  // namespace
