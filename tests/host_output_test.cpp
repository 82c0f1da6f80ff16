// Bytes and pauses on the wire from the senders.
#include "link/host_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/ascii.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "platform/pc/machine.h"
#include "serial/com_port.h"

namespace {

class SendersTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    ComOpen(1, 9600, 8, 'n', 1, 'K');
    wire->sent.clear();
  }
  std::vector<uint64_t> SendTimes() const {
    std::vector<uint64_t> t;
    for (const SentByte& b : wire->sent) t.push_back(b.atMs - start);
    return t;
  }
  uint64_t start = 0;
};

TEST_F(SendersTest, HostOnLineTakesTwoPausesPerByteAndLineDelayAfterCr) {
  start = platform::NowMs();
  SendString("host on\r");
  EXPECT_EQ(wire->SentText(), "host on\r");
  EXPECT_EQ(SendTimes(), (std::vector<uint64_t>{0, 20, 40, 60, 80, 100, 120, 140}));
  EXPECT_EQ(platform::NowMs() - start, 175u);
}

TEST_F(SendersTest, LineFeedIsNotSentButCostsOneCharDelay) {
  start = platform::NowMs();
  SendString("a\nb");
  EXPECT_EQ(wire->SentText(), "ab");
  EXPECT_EQ(SendTimes(), (std::vector<uint64_t>{0, 30}));
  start = platform::NowMs();
  SendChar(LF);
  EXPECT_EQ(platform::NowMs(), start);
  EXPECT_EQ(wire->SentText(), "ab");
}

TEST_F(SendersTest, ZeroDelaysSendBackToBack) {
  settings.charDelay = 0;
  settings.lineDelay = 0;
  start = platform::NowMs();
  SendString("AB\rC");
  EXPECT_EQ(SendTimes(), (std::vector<uint64_t>{0, 0, 0, 0}));
  EXPECT_EQ(platform::NowMs(), start);
}

TEST_F(SendersTest, EmptyStringSendsNothingAndTakesNoTime) {
  start = platform::NowMs();
  SendString("");
  EXPECT_TRUE(wire->sent.empty());
  EXPECT_EQ(platform::NowMs(), start);
}

// The frame of typed text as the main loop sends it, a byte at a time.
void SendTypedFrame(std::string_view text) {
  SendDataHead();
  for (char c : text) SendDataByte(uint8_t(c));
  SendDataEnd();
}

TEST_F(SendersTest, TypedCharacterGoesOutAsDataFrameWithItsPauses) {
  start = platform::NowMs();
  SendTypedFrame("x");
  EXPECT_EQ(wire->SentText(), std::string("\x01 x\x17"));
  // SOH, space: 20 ms each; then charDelay, the character, charDelay; then ETB.
  EXPECT_EQ(SendTimes(), (std::vector<uint64_t>{0, 20, 50, 70}));
  EXPECT_EQ(platform::NowMs() - start, 90u);
}

// The pauses between two bytes are one wait, however many there are: the bytes leave at
// the times above, and each call ends when its last pause is over.
TEST_F(SendersTest, ThePausesBetweenTwoBytesAreOneWait) {
  const struct {
    const char* name;
    std::function<void()> send;
    std::vector<uint64_t> times;
    uint64_t took;
  } cases[] = {
      {"a line", [] { SendString("host on\r"); }, {0, 20, 40, 60, 80, 100, 120, 140}, 175},
      {"a line feed", [] { SendString("a\nb"); }, {0, 30}, 50},
      {"a byte", [] { SendChar(CR); }, {0}, 25},
      {"a typed character", [] { SendTypedFrame("x"); }, {0, 20, 50, 70}, 90},
      {"an escaped one", [] { SendTypedFrame("\x01"); }, {0, 20, 50, 70, 90}, 110},
      {"typed text", [] { SendTypedFrame("ab"); }, {0, 20, 50, 70, 90}, 110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wire->sent.clear();
    start = platform::NowMs();
    const size_t waitsBefore = Waits();
    c.send();
    EXPECT_EQ(SendTimes(), c.times);
    EXPECT_EQ(platform::NowMs() - start, c.took);
    EXPECT_EQ(Waits() - waitsBefore, c.times.size());
  }
}

// Every byte of the text keeps its two pauses, lineDelay after a CR; an LF is not sent
// and costs one charDelay.
TEST_F(SendersTest, TypedTextGoesOutAsOneDataFrameWithEachBytesPauses) {
  start = platform::NowMs();
  SendTypedFrame("ab\r\nc");
  EXPECT_EQ(wire->SentText(), std::string("\x01 ab\rc\x17"));
  EXPECT_EQ(SendTimes(), (std::vector<uint64_t>{0, 20, 50, 70, 90, 135, 155}));
  EXPECT_EQ(platform::NowMs() - start, 175u);
}

TEST_F(SendersTest, TypedLineFeedGivesTheEmptyDataFrame) {
  SendTypedFrame("\n");
  EXPECT_EQ(wire->SentText(), std::string("\x01 \x17"));
}

TEST_F(SendersTest, FramingBytesInBodiesAreEscapedWithDle) {
  start = platform::NowMs();
  SendTypedFrame(std::string_view("\x17" "a\x01\x10", 4));
  EXPECT_EQ(wire->SentText(), std::string("\x01 \x10\x17" "a\x10\x01\x10\x10\x17"));
  EXPECT_EQ(SendTimes(), (std::vector<uint64_t>{0, 20, 50, 70, 90, 110, 130, 150, 170, 190}));
  EXPECT_EQ(std::string(DataFrame(std::string_view("a\x01\x10\x04", 4))),
            std::string("\x01 a\x10\x01\x10\x10\x04\x17"));
}

TEST(CommandFrameTest, AnOverlongArgumentIsCutAndTheFrameKeepsItsEnd) {
  const std::string frame(CommandFrame("PG" + std::string(300, 'A')));
  EXPECT_EQ(frame.size(), 255u);
  EXPECT_EQ(frame.back(), char(ETB));
  const std::string escaped(DataFrame(std::string(300, '\x17')));
  ASSERT_EQ(escaped.size(), 255u);
  EXPECT_EQ(escaped.substr(252), std::string("\x10\x17\x17"));  // whole escape pairs only
  const std::string odd(DataFrame("x" + std::string(300, '\x17')));
  ASSERT_EQ(odd.size(), 254u);
  EXPECT_EQ(odd.substr(251), std::string("\x10\x17\x17"));
}

TEST(CommandFrameTest, MnemonicsKeepTheirCase) {
  EXPECT_EQ(std::string(CommandFrame("Pt")), std::string("\x01OPt\x17"));
  EXPECT_EQ(std::string(CommandFrame("HON")), std::string("\x01OHON\x17"));
  EXPECT_EQ(std::string(CommandFrame("PGDL1ABC")), std::string("\x01OPGDL1ABC\x17"));
}

}  // namespace
