// The line while the program runs: a device that goes and comes back, and a controller
// that stops answering the status polls and answers again, each said once.
#include "link/line_watch.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "link/status_decoder.h"
#include "platform/pc/timer.h"

namespace {

const std::string kPoll = "\x01OOP\x17";
const std::string kAnswer = "\x01OOPPt0R\x17";
const std::string kShortAnswer = "\x01OOP\x17";  // answers, but leaves the status line alone

class LineWatchTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    hostModeState.hostMode = true;
    linkStatus.linkState = LinkState::kStandby;
  }
  // The main loop's status poll, then its read of what came.
  void Poll() {
    StatusPoll();
    platform::Delay(300);
    if (RxDataWaiting()) ReadHostFrames();
  }
  bool MessageShows(const std::string& text) { return RowText(25).find(text) != std::string::npos; }
};

TEST_F(LineWatchTest, ADeviceThatGoesIsSaidOnceAndOneThatComesBackIsAskedForItsStatus) {
  wire->present = false;
  wire->Close();
  Poll();
  EXPECT_TRUE(MessageShows("COM1: the device is gone, waiting for it to come back"));
  const size_t tones = Tones();
  Poll();
  EXPECT_EQ(Tones(), tones) << "said once";
  EXPECT_EQ(wire->SentText(), "") << "no polls into a missing device";

  wire->present = true;
  platform::Delay(1000);
  wire->Deliver(kShortAnswer, platform::NowMs() + 100);
  Poll();
  EXPECT_TRUE(MessageShows("COM1: the device is back"));
  EXPECT_EQ(wire->SentText().substr(0, kPoll.size()), kPoll);
  EXPECT_EQ(wire->SentText().find("restart"), std::string::npos)
      << "a controller that answers is not woken";
}

TEST_F(LineWatchTest, UnansweredPollsAreSaidAfterTenSecondsAndAgainWhenAnswersResume) {
  Poll();
  const uint64_t firstPoll = platform::NowMs();
  while (!MessageShows("NO RESPONSE from PK-232") && platform::NowMs() - firstPoll < 15000) {
    Poll();
  }
  EXPECT_GE(platform::NowMs() - firstPoll, 9700u);
  EXPECT_LE(platform::NowMs() - firstPoll, 10000u + 400 + settings.errorDisplayTime);
  const size_t tones = Tones();
  for (int i = 0; i < 10; ++i) Poll();
  EXPECT_EQ(Tones(), tones) << "said once";

  wire->DeliverNow(kAnswer);
  Poll();
  Poll();
  EXPECT_TRUE(MessageShows("PK-232 answers again"));
}

}  // namespace
