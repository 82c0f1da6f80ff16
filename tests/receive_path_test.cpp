// Frames from the controller through the receive path: what the panes show, which
// alerts sound, and the state the status answers leave.
#include "link/receive_path.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/status_decoder.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "screen/keys.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

class ReceivePathTest : public TerminalTest {
 protected:
  void SetUp() override { TerminalTest::SetUp(); }
  // Bytes from the controller, then the frame reader as the main loop runs it.
  void Receive(std::string_view bytes) {
    wire->DeliverNow(bytes);
    platform::Delay(1);
    ReadHostFrames();
  }
  static std::string Frame(char control, std::string_view body) {
    return std::string("\x01") + control + std::string(body) + "\x17";
  }
};

TEST_F(ReceivePathTest, StatusAnswersSetModeLinkStateArqTextAndDirection) {
  struct Case {
    const char* body;
    LinkState before;
    bool connectSeen;
    ModeFamily family;
    LinkState after;
    const char* statusText;
    bool sending;
  };
  const Case cases[] = {
      {"OPPN2S", LinkState::kStandby, false, 'P', LinkState::kListen, " OVER ", true},
      {"OPPD4R", LinkState::kStandby, false, 'P', LinkState::kUnproto, " TRAF.", false},
      {"OPPG1R", LinkState::kStandby, false, 'P', LinkState::kCalling, " PHAS.", false},
      {"OPPG4R", LinkState::kCalling, true, 'P', LinkState::kConnected, " TRAF.", false},
      {"OPAL3R", LinkState::kStandby, false, 'A', LinkState::kListen, " IDLE ", false},
      {"OPFE5S", LinkState::kStandby, false, 'A', LinkState::kUnproto, " ERR. ", true},
      {"OPAC6R", LinkState::kStandby, false, 'A', LinkState::kCalling, " REQ. ", false},
      {"OPAM0R", LinkState::kStandby, false, 'A', LinkState::kStandby, "      ", false},
      {"OPAL7R", LinkState::kStandby, false, 'A', LinkState::kListen, " SYNC ", false},
      {"OPXY9R", LinkState::kListen, false, 0, LinkState::kListen, "", false},
  };
  for (const Case& c : cases) {
    linkStatus = LinkStatus{};
    linkStatus.linkState = c.before;
    linkStatus.connectSeen = c.connectSeen;
    Receive(Frame('O', c.body));
    EXPECT_EQ(linkStatus.modeFamily, c.family) << c.body;
    EXPECT_EQ(linkStatus.linkState, c.after) << c.body;
    EXPECT_EQ(linkStatus.statusText, c.statusText) << c.body;
    EXPECT_EQ(linkStatus.sending, c.sending) << c.body;
  }
}

TEST_F(ReceivePathTest, FirstStandbyStatusPlaysPppAndLaterOnesAreSilent) {
  Receive(Frame('O', "OPPt0R"));
  EXPECT_EQ(linkStatus.linkState, LinkState::kStandby);
  EXPECT_EQ(Tones(), 3u);
  Receive(Frame('O', "OPPt0R"));
  EXPECT_EQ(Tones(), 3u);
}

TEST_F(ReceivePathTest, IdleDigitWhileCallingMeansConnectedFromTheNextStatus) {
  linkStatus.linkState = LinkState::kCalling;
  Receive(Frame('O', "OPPG3R"));
  EXPECT_EQ(linkStatus.linkState, LinkState::kCalling);
  EXPECT_TRUE(linkStatus.connectSeen);
  Receive(Frame('O', "OPPG3R"));
  EXPECT_EQ(linkStatus.linkState, LinkState::kConnected);
}

TEST_F(ReceivePathTest, ShortAnswersAreNotDecoded) {
  linkStatus.linkState = LinkState::kListen;
  Receive(Frame('O', "OPPt"));
  Receive(Frame('O', "TLN"));
  EXPECT_EQ(linkStatus.linkState, LinkState::kListen);
  EXPECT_EQ(linkStatus.modeFamily, 0);
  EXPECT_FALSE(linkStatus.maildropOn);
}

// Only the "OP" answer carries the status: a query's value or a command's answer, however
// long, leaves the mode family and the link state as they were. A refusal is said in
// words, a taken command is silent.
TEST_F(ReceivePathTest, OnlyStatusAnswersAreDecodedAndRefusalsAreSaidInWords) {
  struct Case {
    std::string body;
    const char* message;  // row 25 afterwards, "" for none
  };
  const Case cases[] = {
      {"MLDL1ABC", ""},
      {"PGPKPKPK", ""},
      {std::string("PG\0", 3), ""},
      {"PG\x09", "PK-232 refused: PACTOR call, not while connected"},
      {"AC\x06", "PK-232 refused: AMTOR call, not a call sign"},
      {"PN\x10\x01", "PK-232 refused: PACTOR listen, bad argument"},
      {"XY\x07", "PK-232 refused: XY, unknown command"},
      {"AM\x1C", "PK-232 refused: AMTOR, error 1Ch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ReceivePathTest::TearDown();
    SetUp();
    linkStatus.linkState = LinkState::kListen;
    linkStatus.modeFamily = 'P';
    Receive(Frame('O', c.body));
    EXPECT_EQ(linkStatus.linkState, LinkState::kListen);
    EXPECT_EQ(linkStatus.modeFamily, 'P');
    const std::string row = RowText(25);
    if (*c.message) {
      EXPECT_NE(row.find(c.message), std::string::npos) << row;
    } else {
      EXPECT_EQ(row.find("refused"), std::string::npos) << row;
      EXPECT_EQ(Tones(), 0u);
    }
  }
}

// AMTOR FEC is taken for begun when it is sent; refused, the link is back in standby.
TEST_F(ReceivePathTest, RefusedFecLeavesTheLinkInStandby) {
  linkStatus.linkState = LinkState::kUnproto;
  linkStatus.modeFamily = 'A';
  Receive(Frame('O', "FE\x10\x01"));  // 01h escaped, as every SOH in a body
  EXPECT_EQ(linkStatus.linkState, LinkState::kStandby);
  EXPECT_EQ(linkStatus.modeFamily, 'A');
}

TEST_F(ReceivePathTest, MaildropOnAnswerPlaysMThenD) {
  Receive(Frame('O', "TLY"));
  EXPECT_TRUE(linkStatus.maildropOn);
  // "SS" then, 100 ms later, "SPP": five tones.
  EXPECT_EQ(Tones(), 5u);
}

TEST_F(ReceivePathTest, ConnectMessageNamesThePartnerWithoutTheLineEnd) {
  Receive(Frame('P', "*** CONNECTED to DL1ABC\r"));
  EXPECT_EQ(linkStatus.partnerCall, "DL1ABC");
  EXPECT_TRUE(linkStatus.connectSeen);
  EXPECT_EQ(Tones(), 4u);  // "SPSP"
  linkStatus.linkState = LinkState::kConnected;
  Receive(Frame('P', "*** DISCONNECTED: DL1ABC\r"));
  EXPECT_EQ(linkStatus.linkState, LinkState::kStandby);
}

TEST_F(ReceivePathTest, ConnectMessageKeepsALongCallUpToTenCharacters) {
  Receive(Frame('P', "*** CONNECTED to SM5XYZ/MM\r"));
  EXPECT_EQ(linkStatus.partnerCall, "SM5XYZ/MM");
  Receive(Frame('P', "*** CONNECTED to AB1CDEFGHIJ\r"));
  EXPECT_EQ(linkStatus.partnerCall, "AB1CDEFGHI");
}

TEST_F(ReceivePathTest, TextFramesShowInTheReceivePaneInTheirColours) {
  Receive(Frame('0', "Hello") + Frame('/', "World"));
  EXPECT_EQ(RowText(17, 2, 11), "HelloWorld");
  EXPECT_EQ(CellAt(2, 17).attr, colours.receiveColour);
  EXPECT_EQ(CellAt(7, 17).attr, colours.delayedTextColour);
}

TEST_F(ReceivePathTest, ControllerLineEndsBecomeOneNewLine) {
  Receive(Frame('0', "one\r\ntwo"));
  EXPECT_EQ(RowText(16, 2, 4), "one");
  EXPECT_EQ(RowText(17, 2, 4), "two");
}

TEST_F(ReceivePathTest, BackspaceErasesInPactorAndIsIgnoredInAmtor) {
  linkStatus.modeFamily = 'P';
  Receive(Frame('0', "ab\b"));
  EXPECT_EQ(RowText(17, 2, 3), "a ");
  ClearReceivePane();
  linkStatus.modeFamily = 'A';
  Receive(Frame('0', "ab\b"));
  EXPECT_EQ(RowText(17, 2, 3), "ab");
}

// The acknowledgements are counted: the file sender waits on them.
TEST_F(ReceivePathTest, UnderscoreMessagesShowInTheTransmitPaneExceptAcknowledgements) {
  Receive(Frame('_', "XX\n") + Frame('_', std::string("XX\0", 3)));
  EXPECT_EQ(RowText(19, 2, 4), "   ");
  EXPECT_EQ(linkStatus.dataAcks, 2u);
  Receive(Frame('_', "HELLO") + Frame('_', "XX"));
  EXPECT_EQ(RowText(19, 2, 8), "HELLOXX");
  EXPECT_EQ(linkStatus.dataAcks, 2u);
}

// A message breaks the transmit pane's line at a space past column 66, but received text
// is never sent on: no line end is queued as typed keys.
TEST_F(ReceivePathTest, UnderscoreMessageQueuesNoKeysWhereItBreaksTheLine) {
  TransmitPaneWriteText(std::string(66, 't'));
  keys.pendingCount = 0;
  Receive(Frame('_', "CHANNEL BUSY"));
  EXPECT_EQ(keys.pendingCount, 0);
  EXPECT_EQ(RowText(20, 2, 5), "BUSY");
}

// The message is written without its ETB (glyph 17h) and without the 0 that the
// controller's LF becomes.
TEST_F(ReceivePathTest, UnderscoreMessageIsWrittenWithoutItsEtbAndLineFeed) {
  Receive(Frame('_', "CHANNEL BUSY\r\n"));
  EXPECT_EQ(RowText(19, 2, 16), "CHANNEL BUSY   ");
  EXPECT_EQ(RowText(20, 2, 4), "   ");
}

// A link message or a message cut short (by silence, or by the next frame's head) is
// not acted on: no partner call, no alert, no standby, nothing written.
TEST_F(ReceivePathTest, CutMessagesAreNotActedOn) {
  const std::string cut[] = {
      "\x01P*** CONNECTED to DL1A",
      "\x01P*** DISCONNECTED: DL1ABC",
      "\x01_CHANNEL BU",
      "\x01P*** CONNECTED to DL1A\x01?",
  };
  for (const std::string& bytes : cut) {
    SCOPED_TRACE(bytes);
    linkStatus.linkState = LinkState::kConnected;
    Receive(bytes);
    ResetReceivePath();
    EXPECT_TRUE(linkStatus.partnerCall.empty());
    EXPECT_FALSE(linkStatus.connectSeen);
    EXPECT_EQ(linkStatus.linkState, LinkState::kConnected);
    EXPECT_EQ(Tones(), 0u);
    EXPECT_EQ(RowText(19, 2, 12), std::string(11, ' '));
  }
}

TEST_F(ReceivePathTest, EscapedFramingBytesStayInsideTheBody) {
  Receive(
      std::string("\x01"
                  "0a\x10\x17"
                  "b\x17"));
  EXPECT_EQ(RowText(17, 2, 3), "ab");
  EXPECT_FALSE(RxDataWaiting());
}

TEST_F(ReceivePathTest, GarbageBetweenFramesIsDropped) {
  Receive(std::string("zz\x17") + Frame('0', "ok"));
  EXPECT_EQ(RowText(17, 2, 4), "ok ");
}

TEST_F(ReceivePathTest, FrameCutShortIsGivenUpAfterTheTimeLimit) {
  const uint64_t start = platform::NowMs();
  Receive(
      "\x01"
      "0abc");
  EXPECT_EQ(RowText(17, 2, 4), "abc");
  EXPECT_GE(platform::NowMs() - start, 200u);
  EXPECT_LT(platform::NowMs() - start, 400u);
  Receive(Frame('0', "d"));
  EXPECT_EQ(RowText(17, 2, 5), "abcd");
}

// The gap counts from the last byte: a byte just inside it keeps the frame going, and
// the frame is given up exactly one gap after the last byte.
TEST_F(ReceivePathTest, FrameGapCountsFromTheLastByte) {
  const uint64_t start = platform::NowMs();
  wire->DeliverNow(
      "\x01"
      "0ab");
  wire->Deliver("c", start + 1 + 199);
  platform::Delay(1);
  ReadHostFrames();
  EXPECT_EQ(RowText(17, 2, 5), "abc ");
  EXPECT_EQ(platform::NowMs(), start + 1 + 199 + 200);
}

// The machine can stand still while the host's clock runs on (a terminal write that
// blocks, a stopped process): that is no gap of the controller's, and what the line
// brought meanwhile continues the frame.
TEST_F(ReceivePathTest, AMachineThatStoodStillLosesNoFrame) {
  struct Stall : platform::EventSource {
    uint64_t atMs = 0;
    bool over = false;
    std::optional<uint64_t> DueMs() const override {
      return over ? std::nullopt : std::optional<uint64_t>(atMs);
    }
    void Service(short) override {
      over = true;
      platform::UseVirtualClock(atMs + 15000);
    }
  } stall;
  const uint64_t start = platform::NowMs();
  stall.atMs = start + 50;
  platform::AddEventSource(&stall);
  wire->DeliverNow(
      "\x01"
      "0ab");
  wire->Deliver("c\x17", start + 100);
  ReadHostFrames();
  platform::RemoveEventSource(&stall);
  EXPECT_EQ(RowText(17, 2, 5), "abc ");
}

TEST_F(ReceivePathTest, NewFrameHeadEndsAFrameCutShort) {
  Receive(std::string("\x01"
                      "0ab") +
          Frame('O', "OPPN2S"));
  EXPECT_EQ(RowText(17, 2, 4), "ab ");
  EXPECT_EQ(linkStatus.linkState, LinkState::kListen);
}

// A frame that waits whole in the ring costs its charDelay a byte (the head's two, then
// each byte of an answer, a message or a frame of no meaning) in one wait; text is read
// without pauses, after the head's.
TEST_F(ReceivePathTest, AFrameInTheRingPaysItsPausesInOneWait) {
  const struct {
    std::string bytes;
    uint64_t took;
  } cases[] = {
      {Frame('O', "OPPN2S"), 90},
      {Frame('_', "HELLO"), 80},
      {Frame('X', "ABC"), 60},
      {Frame('0', "Hello"), 20},
  };
  linkStatus.linkState = LinkState::kStandby;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    wire->DeliverNow(c.bytes);
    platform::Delay(1);
    const uint64_t start = platform::NowMs();
    const size_t waitsBefore = Waits();
    ReadHostFrames();
    EXPECT_EQ(platform::NowMs() - start, c.took);
    EXPECT_EQ(Waits() - waitsBefore, 1u);
    EXPECT_FALSE(RxDataWaiting());
  }
  EXPECT_EQ(linkStatus.linkState, LinkState::kListen);
  EXPECT_EQ(RowText(19, 2, 6), "HELLO");
  EXPECT_EQ(RowText(17, 2, 6), "Hello");
}

// The drain pays what it owes once the ring is empty, then looks again: a byte that
// came meanwhile is drained too, at its charDelay. Three waits: the four bytes' pauses,
// cut short where the fifth byte arrives, and the fifth's.
TEST_F(ReceivePathTest, DrainPaysOnceTheRingIsEmptyAndLooksAgain) {
  const uint64_t start = platform::NowMs();
  wire->DeliverNow("abcd");
  wire->Deliver("e", start + 1 + 25);
  platform::Delay(1);
  const size_t waitsBefore = Waits();
  DrainInput();
  EXPECT_FALSE(RxDataWaiting());
  EXPECT_EQ(platform::NowMs() - start, 1u + 5 * settings.charDelay);
  EXPECT_EQ(Waits() - waitsBefore, 3u);
}

// A ring that filled up has sent XOFF; the read that empties it sends XON, which comes
// after the pauses of the bytes before it, as when each pause was its own wait.
TEST_F(ReceivePathTest, XonAfterAFullRingComesAfterThePausesBeforeIt) {
  ComClose();
  ComOpen(1, 9600, 8, 'n', 1, 'S');
  const size_t bytes = kRxHighWater;
  wire->DeliverNow(std::string(bytes, 'z'));
  platform::Delay(1);
  ASSERT_EQ(wire->SentText(), "\x11\x13");
  const uint64_t start = platform::NowMs();
  DrainInput();
  ASSERT_EQ(wire->SentText(), "\x11\x13\x11");
  EXPECT_EQ(wire->sent.back().atMs - start, (bytes - 1) * settings.charDelay);
  EXPECT_EQ(platform::NowMs() - start, bytes * settings.charDelay);
}

TEST_F(ReceivePathTest, StatusPollSendsOpUnlessInputWaits) {
  StatusPoll();
  EXPECT_EQ(wire->SentText(), std::string("\x01OOP\x17"));
  wire->sent.clear();
  wire->DeliverNow("x");
  platform::Delay(1);
  StatusPoll();
  EXPECT_TRUE(wire->sent.empty());
}

// The poll's own charDelay after the frame joins the frame's last pause: five bytes,
// five waits, and the poll returns 110 ms after it began, as with a wait of its own.
TEST_F(ReceivePathTest, StatusPollWaitsOnceAByteIncludingItsOwnPause) {
  const uint64_t start = platform::NowMs();
  const size_t waitsBefore = Waits();
  StatusPoll();
  ASSERT_EQ(wire->SentText(), std::string("\x01OOP\x17"));
  EXPECT_EQ(wire->sent.back().atMs - start, 4 * 2 * settings.charDelay);
  EXPECT_EQ(platform::NowMs() - start, 5 * 2 * settings.charDelay + settings.charDelay);
  EXPECT_EQ(Waits() - waitsBefore, 5u);
}

// Bytes outside a frame carry nothing: 4000 of them, or 4000 SOHs with no control byte
// after them, cost no pacing, and the frame behind them is read at once.
TEST_F(ReceivePathTest, NoiseAndSohStormsAreDroppedWithoutPacing) {
  const std::string frame = Frame('O', "OPPN2S");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"noise", std::string(4000, 'z')},
      {"SOH storm", std::string(4000, '\x01')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    linkStatus.linkState = LinkState::kStandby;
    const uint64_t start = platform::NowMs();
    // The ring holds 4096: the noise comes at the line's pace, as a line brings it.
    for (size_t at = 0; at < c.bytes.size(); at += 1000) {
      wire->Deliver(c.bytes.substr(at, 1000), start + at);
    }
    wire->Deliver(frame, start + c.bytes.size());
    platform::Delay(1);
    ReadHostFrames();
    while (RxDataWaiting() || platform::NowMs() < start + c.bytes.size()) {
      platform::Delay(1);
      ReadHostFrames();
    }
    EXPECT_EQ(linkStatus.linkState, LinkState::kListen);
    // The frame's own bytes keep their pacing: SOH, control byte and seven body bytes.
    EXPECT_LE(platform::NowMs() - start, c.bytes.size() + 9 * settings.charDelay + 20);
  }
}

// Frames waiting back to back (a ring that filled while a dialog was open, or a line
// faster than the reader's pacing of each frame head): a key gets its turn at the next
// frame end instead of after the last frame.
TEST_F(ReceivePathTest, AKeyGetsItsTurnAtTheNextFrameEnd) {
  std::string frames;
  for (int frame = 0; frame < 60; ++frame) frames += Frame('0', std::string(40, 'a' + frame % 26));
  const uint64_t start = platform::NowMs();
  wire->DeliverNow(frames);
  TypeKeysAt(start + 50, "k");
  platform::Delay(1);
  ReadHostFrames();
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_GE(platform::NowMs(), start + 50);
  EXPECT_LT(platform::NowMs(), start + 50 + 100) << "the key waited for the traffic's end";
  EXPECT_TRUE(RxDataWaiting()) << "the rest is read on the next pass";
}

// An answer or message body of up to 256 bytes, its ETB counted, is read as before; one
// byte longer, the frame is given up and not acted on.
TEST_F(ReceivePathTest, AnswersAndMessagesAreReadUpToTheLongestBody) {
  const struct {
    char control;
    std::string head;
    size_t bodyBytes;  // without the ETB
    bool acted;
  } cases[] = {
      {'O', "OPPN2S", 255, true},
      {'O', "OPPN2S", 256, false},
      {'P', "*** CONNECTED to DL1ABC", 255, true},
      {'P', "*** CONNECTED to DL1ABC", 256, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.control << " " << c.bodyBytes);
    linkStatus = LinkStatus{};
    linkStatus.linkState = LinkState::kStandby;
    Receive(Frame(c.control, c.head + std::string(c.bodyBytes - c.head.size(), ' ')));
    EXPECT_FALSE(RxDataWaiting());
    if (c.control == 'O') {
      EXPECT_EQ(linkStatus.linkState, c.acted ? LinkState::kListen : LinkState::kStandby);
      if (c.acted) {
        EXPECT_EQ(linkStatus.statusFrame.view(), "OPPN2S         ");
      }
    } else {
      EXPECT_EQ(linkStatus.partnerCall.view(), c.acted ? "DL1ABC" : "");
      EXPECT_EQ(linkStatus.connectSeen, c.acted);
    }
  }
}

// An answer that never ends costs the pauses of the longest body, then the reader gives
// the waiting key its turn; the rest is dropped without pauses, and the frame after it
// is read.
TEST_F(ReceivePathTest, ANeverEndingAnswerGivesTheKeysTheirTurn) {
  linkStatus.linkState = LinkState::kStandby;
  const uint64_t start = platform::NowMs();
  wire->DeliverNow("\x01O" + std::string(3000, 'a'));
  TypeKeysAt(start + 50, "k");
  platform::Delay(1);
  ReadHostFrames();
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::NowMs() - start, 1 + (2 + 256) * settings.charDelay);
  EXPECT_TRUE(RxDataWaiting());
  wire->DeliverNow(Frame('O', "OPPN2S"));
  platform::Delay(1);
  const uint64_t rest = platform::NowMs();
  ReadHostFrames();
  EXPECT_EQ(linkStatus.linkState, LinkState::kListen);
  EXPECT_EQ(platform::NowMs() - rest, 9 * settings.charDelay) << "only the last frame paced";
}

}  // namespace
