// Typed keys through the main loop's passes: what the controller receives and what
// the transmit pane shows.
#include "core/main_loop.h"

#include <gtest/gtest.h>

#include "base/scan_codes.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "message_watch.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/keys.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "serial/com_port.h"

namespace {

class MainLoopTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    linkStatus.linkState = LinkState::kStandby;
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) RunPass();
  }
};

TEST_F(MainLoopTest, ReturnInStandbySendsTheBareCrAndTheLineFeedSendsNothing) {
  TypeKeys("ab\r");
  Passes(4);
  EXPECT_EQ(wire->SentText(), "ab\r");
  EXPECT_EQ(RowText(19, 2, 4), "ab ");
  EXPECT_EQ(CellAt(2, 19).attr, colours.transmitColour);
  EXPECT_EQ(panes.transmitCursor.column, 2);
  EXPECT_EQ(panes.transmitCursor.row, 20);
  EXPECT_EQ(keys.pendingCount, 0);
}

// RETURN ends the frame, since the LF it queues goes first: alone in the empty frame,
// or at the head of the keys that wait, not sent but paced.
TEST_F(MainLoopTest, ReturnWhileConnectedEndsTheFrameAndItsLineFeedGoesNext) {
  for (LinkState state : {LinkState::kConnected, LinkState::kUnproto}) {
    wire->sent.clear();
    linkStatus.linkState = state;
    TypeKeys("a\r");
    Passes(2);
    EXPECT_EQ(wire->SentText(), std::string("\x01 a\r\x17\x01 \x17")) << state;
    wire->sent.clear();
    TypeKeys("b\rc");
    Passes(2);
    EXPECT_EQ(wire->SentText(), std::string("\x01 b\r\x17\x01 c\x17")) << state;
    // After the head's space its three pauses, then the LF's one.
    EXPECT_EQ(wire->sent[7].atMs - wire->sent[6].atMs, 30u + 10u) << state;
  }
}

// One key a pass, as a bare byte, also with keys waiting; in the dumb terminal too.
TEST_F(MainLoopTest, TypedCharactersGoOutBareInEveryOtherState) {
  for (LinkState state : {LinkState::kStandby, LinkState::kListen, LinkState::kCalling,
                          LinkState::kNone, LinkState::kConnected}) {
    wire->sent.clear();
    linkStatus.linkState = state;
    hostModeState.dumbTerminal = state == LinkState::kConnected;
    TypeKeys("qr");
    Passes(1);
    EXPECT_EQ(wire->SentText(), "q") << int(state);
    Passes(1);
    EXPECT_EQ(wire->SentText(), "qr") << int(state);
  }
}

std::vector<uint64_t> SendTimes(const TestWire& wire, uint64_t start) {
  std::vector<uint64_t> t;
  for (const SentByte& b : wire.sent) t.push_back(b.atMs - start);
  return t;
}

// Keys that wait when the pass takes one go with it in one frame, each byte with its
// pauses, and each is echoed as if typed alone.
TEST_F(MainLoopTest, KeysWaitingWhileConnectedGoInOneFrameAndAreAllEchoed) {
  const struct {
    std::string typed, sent, shown;
  } cases[] = {
      {"hello", "\x01 hello\x17", "hello"},
      {"ab\bc", "\x01 ab\bc\x17", "ac "},
      {std::string("a\x01\x10\x17z"), std::string("\x01 a\x10\x01\x10\x10\x10\x17z\x17"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    ClearTransmitPane();
    linkStatus.linkState = LinkState::kConnected;
    wire->sent.clear();
    TypeKeys(c.typed);
    Passes(1);
    EXPECT_EQ(wire->SentText(), c.sent);
    EXPECT_EQ(RowText(19, 2, 1 + int(c.shown.size())), c.shown);
    EXPECT_EQ(CellAt(2, 19).attr, colours.transmitColour);
    EXPECT_EQ(platform::console.textAttr, colours.receiveColour);
  }
  wire->sent.clear();
  TypeKeys("hello");
  const uint64_t start = platform::NowMs();
  Passes(1);
  EXPECT_EQ(SendTimes(*wire, start), (std::vector<uint64_t>{0, 20, 50, 70, 90, 110, 130, 150}));
  EXPECT_EQ(platform::NowMs() - start, 170u);
}

// A key alone is its own frame as before; one typed while a frame goes out joins it.
TEST_F(MainLoopTest, AKeyTypedAloneWhileConnectedIsItsOwnFrame) {
  linkStatus.linkState = LinkState::kConnected;
  const uint64_t start = platform::NowMs();
  TypeKeys("a");
  TypeKeysAt(start + 60, "b");
  TypeKeysAt(start + 150, "c");
  Passes(1);
  EXPECT_EQ(wire->SentText(), std::string("\x01 ab\x17"));
  while (wire->sent.size() < 9) RunPass();
  EXPECT_EQ(wire->SentText(), std::string("\x01 ab\x17\x01 c\x17"));
  EXPECT_EQ(SendTimes(*wire, start + 150).back(), 70u);
  EXPECT_EQ(RowText(19, 2, 4), "abc");
}

// The word wrap's line break goes before the text typed after the space, as when each
// key is typed alone.
TEST_F(MainLoopTest, ALineBreakOfTheWordWrapEndsTheFrame) {
  TypeKeys(std::string(65, 'x'));
  Passes(65);
  linkStatus.linkState = LinkState::kConnected;
  wire->sent.clear();
  TypeKeys(" ab");
  Passes(3);
  EXPECT_EQ(wire->SentText(), std::string("\x01  \x17\x01 \x17\x01 \rab\x17"));
  EXPECT_EQ(RowText(20, 2, 4), "ab ");
}

TEST_F(MainLoopTest, AFrameOfTypedKeysHoldsAtMost79) {
  linkStatus.linkState = LinkState::kUnproto;
  TypeKeys(std::string(100, 'y'));
  Passes(1);
  EXPECT_EQ(wire->SentText(), "\x01 " + std::string(79, 'y') + "\x17");
  wire->sent.clear();
  Passes(1);
  EXPECT_EQ(wire->SentText(), "\x01 " + std::string(21, 'y') + "\x17");
}

// An extended key among the typed ones ends the frame and acts: ALT-T clears the pane
// and sends its frame before the text typed after it.
TEST_F(MainLoopTest, AnExtendedKeyEndsTheFrameAndActs) {
  linkStatus.linkState = LinkState::kConnected;
  TypeKeys("ab");
  TypeExtendedKey(key::kAltT);
  TypeKeys("cd");
  Passes(1);
  EXPECT_EQ(wire->SentText(), std::string("\x01 ab\x17\x01OTC\x17"));
  EXPECT_EQ(RowText(19, 2, 3), "  ");
  Passes(1);
  EXPECT_EQ(wire->SentText(), std::string("\x01 ab\x17\x01OTC\x17\x01 cd\x17"));
  EXPECT_EQ(RowText(19, 2, 3), "cd");
}

TEST_F(MainLoopTest, BackspaceIsSentAndErasesTheEcho) {
  TypeKeys("ab\b");
  Passes(3);
  EXPECT_EQ(wire->SentText(), "ab\b");
  EXPECT_EQ(RowText(19, 2, 4), "a  ");
  EXPECT_EQ(panes.transmitCursor.column, 3);
}

TEST_F(MainLoopTest, SpaceFromColumn67BreaksTheLineThroughThePendingKeys) {
  TypeKeys(std::string(65, 'x'));
  Passes(65);
  ASSERT_EQ(panes.transmitCursor.column, 67);
  TypeKeys(" ");
  Passes(3);
  EXPECT_EQ(wire->SentText(), std::string(65, 'x') + " \r");
  EXPECT_EQ(panes.transmitCursor.column, 2);
  EXPECT_EQ(panes.transmitCursor.row, 20);
  EXPECT_EQ(RowText(19, 66, 68), "x  ");
}

TEST_F(MainLoopTest, AltRClearsTheReceivePane) {
  platform::console.textAttr = colours.receiveColour;
  PaneWriteChar('Z');
  TypeExtendedKey(key::kAltR);
  Passes(1);
  EXPECT_EQ(RowText(17, 2, 3), "  ");
  EXPECT_EQ(panes.receiveCursor.column, 2);
  EXPECT_EQ(panes.receiveCursor.row, 17);
}

TEST_F(MainLoopTest, AltTClearsTheTransmitPaneAndSendsTc) {
  TypeKeys("ab");
  Passes(2);
  wire->sent.clear();
  TypeExtendedKey(key::kAltT);
  Passes(1);
  EXPECT_EQ(RowText(19, 2, 3), "  ");
  EXPECT_EQ(wire->SentText(), std::string("\x01OTC\x17"));
}

TEST_F(MainLoopTest, AltSActsAlsoInTheDumbTerminalAndF8OnlyInHostMode) {
  const struct {
    uint8_t scan;
    bool dumbTerminal;
    const char* message;  // what the command says in standby; empty when it does not run
  } cases[] = {
      {31, false, "Only when Connected or Unproto !"},
      {31, true, "Only when Connected or Unproto !"},
      {66, false, "Switch to TRANSMIT  first !"},
      {66, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scan) + (c.dumbTerminal ? " dumb" : ""));
    hostModeState.dumbTerminal = c.dumbTerminal;
    BlankField(1, 25, 80);  // what the case before left on the message row
    MessageWatch watch;
    TypeExtendedKey(c.scan);
    Passes(1);
    EXPECT_EQ(watch.messages.empty() ? "" : watch.messages.front(), std::string(c.message));
  }
}

TEST_F(MainLoopTest, ExitDeclinedRestoresTheScreen) {
  const std::string row12 = RowText(12);
  TypeKeys("n");
  ConfirmExit();
  EXPECT_EQ(RowText(12), row12);
  EXPECT_EQ(keys.keyChar, 'n');
}

// ALT-F1 while frames wait: they are read first, then the key bar is toggled.
TEST_F(MainLoopTest, AltF1ReadsWaitingFramesThenTogglesTheKeyBar) {
  wire->DeliverNow(
      "\x01"
      "0hello\x17");
  platform::Delay(20);
  TypeExtendedKey(key::kAltF1);
  RunPass();
  EXPECT_TRUE(statusState.keyBarShown);
  EXPECT_EQ(RowText(18, 2, 3), "F2");
  EXPECT_EQ(RowText(17, 2, 6), "hello");
}

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

// What the outer loop sends when it starts again after ALT-X and "N": in standby the
// maildrop query, the standby frames and the poll; a contact, listening or unproto is
// kept (only the passes' usual poll goes out); out of host mode nothing.
TEST_F(MainLoopTest, DeclinedExitKeepsTheLinkAndTheControllerAsTheyWere) {
  const struct {
    LinkState state;
    bool dumbTerminal;
    bool maildropCheck;
    std::string sent;
  } cases[] = {
      {LinkState::kStandby, false, false,
       Frame("OTL") + Frame("OPt") + Frame("OWON") + Frame("OOP")},
      {LinkState::kConnected, false, false, Frame("OOP")},
      {LinkState::kListen, false, false, Frame("OOP")},
      {LinkState::kUnproto, false, false, Frame("OOP")},
      {LinkState::kStandby, true, false, ""},
      {LinkState::kStandby, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.state) + (c.dumbTerminal ? " dumb" : "") +
                 (c.maildropCheck ? " maildrop check" : ""));
    linkStatus.linkState = c.state;
    linkStatus.modeFamily = 'P';
    hostModeState.dumbTerminal = c.dumbTerminal;
    hostModeState.maildropCheck = c.maildropCheck;
    wire->sent.clear();
    TypeExtendedKey(key::kAltX);
    TypeKeys("n");
    RunOuterLoop();
    EXPECT_EQ(wire->SentText(), c.sent);
    EXPECT_EQ(linkStatus.linkState, c.state);
  }
}

// ALT-X as the answer to the confirmation: the next pass still ends on ALT-X, so the
// confirmation comes back at once and the key typed later answers it.
TEST_F(MainLoopTest, AltXAnsweringTheConfirmationBringsItBack) {
  TypeExtendedKey(key::kAltX);
  TypeExtendedKey(key::kAltX);
  TypeKeysAt(platform::NowMs() + 5000, "n");
  RunOuterLoop();
  EXPECT_EQ(keys.keyScan, 45);
  wire->sent.clear();
  RunOuterLoop();
  EXPECT_EQ(keys.keyChar, 'n');
  EXPECT_EQ(wire->SentText().find('n'), std::string::npos) << "the N was not typed";
  EXPECT_EQ(RowText(19, 2, 2), " ");
}

TEST_F(MainLoopTest, PendingKeyStackDropsPushesBeyondTen) {
  for (int i = 0; i < 12; ++i) PushPendingKey(uint8_t('0' + i));
  EXPECT_EQ(keys.pendingCount, 10);
  EXPECT_EQ(keys.pendingKeys[10], '9');
}

// Idle passes stand for a millisecond each, waited a hundred at a time: the status
// request still comes every 101 passes, a tenth of a second of idle after the last one.
TEST_F(MainLoopTest, IdlePassesPollTheStatusEvery101PassesAfterATenthOfASecond) {
  keys.pollCounter = 0;
  Passes(1);
  const uint64_t start = platform::NowMs();
  Passes(99);
  EXPECT_TRUE(wire->sent.empty());
  Passes(1);
  ASSERT_EQ(wire->SentText(), std::string("\x01OOP\x17"));
  EXPECT_EQ(wire->sent.front().atMs - start, 100u);
  const uint64_t second = wire->sent.back().atMs;
  Passes(101);
  ASSERT_EQ(wire->sent.size(), 10u);
  EXPECT_EQ(wire->sent[5].atMs - second, 20u + 10u + 100u);  // the pauses, then the idle run
}

// A poll cycle wakes the machine once for the answer's read and once for the 101 idle
// passes, then for the next poll's frame: once before each of its paced bytes and twice
// in the wait after it, which the answer cuts short.
TEST_F(MainLoopTest, APollCycleWaitsOnceForItsIdlePasses) {
  wire->pollAnswer = "\x01OOPPt0R\x17";
  keys.pollCounter = 100;
  Passes(1);
  ASSERT_EQ(wire->SentText(), std::string("\x01OOP\x17"));
  const size_t waitsBefore = Waits();
  while (wire->sent.size() == 5) RunPass();
  ASSERT_EQ(wire->SentText(), std::string("\x01OOP\x17\x01OOP\x17"));
  EXPECT_EQ(Waits() - waitsBefore, 1u + 1u + 4u + 2u);
  EXPECT_EQ(wire->sent[5].atMs - wire->sent[4].atMs, 30u + 90u + 100u);
  EXPECT_EQ(linkStatus.modeFamily, 'P') << "the answer was read";
}

TEST_F(MainLoopTest, AKeyTypedDuringAnIdleWaitActsAtOnce) {
  keys.pollCounter = 0;
  Passes(1);
  const uint64_t typed = platform::NowMs() + 37;
  TypeKeysAt(typed, "q");
  while (wire->sent.empty()) RunPass();
  EXPECT_EQ(wire->SentText(), "q");
  EXPECT_EQ(wire->sent.front().atMs, typed);
}

// The dumb terminal takes one byte a pass; passes that take one do not wait, so a
// backlog drains at once rather than at a byte a millisecond.
TEST_F(MainLoopTest, DumbTerminalPassesWithBytesWaitingDoNotWait) {
  hostModeState.dumbTerminal = true;
  const std::string text = std::string(300, 'x') + "END";
  wire->DeliverNow(text);
  Passes(1);
  const uint64_t start = platform::NowMs();
  Passes(int(text.size()));
  EXPECT_EQ(platform::NowMs(), start);
  EXPECT_EQ(RowText(17, 2 + (300 % 78), 4 + (300 % 78)), "END");
}

// The dumb terminal polls no status, yet the device's loss and return are said as in
// host mode; the controller, out of host mode, is sent no frame, and the terminal goes
// on: a typed key goes out bare, a received byte is shown.
TEST_F(MainLoopTest, TheDumbTerminalSaysADeviceThatGoesAndComesBackAndSendsItNoFrame) {
  hostModeState.dumbTerminal = true;
  MessageWatch watch;
  const auto passFor = [&](uint64_t ms) {
    for (const uint64_t start = platform::NowMs(); platform::NowMs() - start < ms;) RunPass();
  };
  wire->present = false;
  wire->Close();
  passFor(3000);
  EXPECT_EQ(watch.Count("COM1: the device is gone, waiting for it to come back"), 1);

  wire->present = true;
  passFor(3000);
  EXPECT_EQ(watch.Count("COM1: the device is back"), 1);
  EXPECT_EQ(wire->SentText(), "") << "no poll, no wake-up";
  TypeKeys("q");
  wire->DeliverNow("z");
  Passes(2);
  EXPECT_EQ(wire->SentText(), "q");
  EXPECT_EQ(RowText(17, 2, 2), "z");
}

}  // namespace
