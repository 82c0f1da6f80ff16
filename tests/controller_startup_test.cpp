// The start-up's exact bytes and pauses in virtual time, the silent controller, the
// controller's clock, and the switch out of host mode and back.
#include "link/controller_startup.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "core/keys.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "fake_machine.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

// A controller that signs on 300 ms after every "restart" from the answerOn'th on.
class SigningOnWire : public TestWire {
 public:
  int restarts = 0;
  int answerOn = 1;
  void Send(uint8_t byte) override {
    TestWire::Send(byte);
    const std::string text = SentText();
    if (text.size() >= 8 && text.compare(text.size() - 8, 8, "restart\r") == 0 &&
        ++restarts >= answerOn) {
      Deliver("\r\nAEA PK-232M\r\ncmd:", platform::NowMs() + 300);
    }
  }
};

class StartUpTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    ResetMachine();
    auto peer = std::make_unique<SigningOnWire>();
    controller = peer.get();
    platform::AttachWire(1, std::move(peer));
    settings.myCall = "DL1ABC";
    settings.mySelcall = "DABC";
  }
  size_t Find(const std::string& text, size_t from = 0) const {
    return controller->SentText().find(text, from);
  }
  uint64_t SentAt(size_t index) const { return controller->sent.at(index).atMs; }
  SigningOnWire* controller = nullptr;
};

TEST_F(StartUpTest, WakesTheControllerAndEntersHostModeWithTheSpecifiedLines) {
  StartUp();
  const size_t star = Find("*\r");
  ASSERT_EQ(star, 0u);
  EXPECT_EQ(SentAt(1) - SentAt(0), 20u);   // "*", CR
  EXPECT_EQ(SentAt(2) - SentAt(1), 245u);  // CR to "r": 35, 200, one drained read
  for (size_t i = 3; i < 9; ++i) EXPECT_EQ(SentAt(i) - SentAt(i - 1), 20u);
  EXPECT_EQ(controller->SentText().substr(2),
            "restart\r"
            "DAY 2603050704\r"
            "AWL 8\rpar 0\r8b on\rEAS ON\recho off\rMycall DL1ABC\rMys DABC\r"
            "hpoll off\rPTHUFF ON\rACRR 0\r"
            "host on\r");
  EXPECT_TRUE(hostModeState.hostMode);
  EXPECT_EQ(RowText(16, 2, 13), "AEA PK-232M ");
  EXPECT_EQ(RowText(1, 22, 26), " QRX ");
}

TEST_F(StartUpTest, SilentControllerAsksForAKeyAndWakesItAgain) {
  controller->answerOn = 2;
  TypeKeysAt(20000, "x");
  StartUp();
  EXPECT_EQ(controller->restarts, 2);
  EXPECT_NE(RowText(25).find("Use ALT-C for configuration or  Q  to stop!"), std::string::npos);
  EXPECT_GE(SentAt(Find("*\r", 1)), 20000u);
}

TEST_F(StartUpTest, AnotherControllerIsNotTakenForAPk232) {
  StartUpTest::TearDown();
  ResetMachine();
  auto peer = std::make_unique<TestWire>();
  TestWire* other = peer.get();
  platform::AttachWire(1, std::move(peer));
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  DrawTerminalScreen();
  other->DeliverNow("KAM Plus cmd:");
  platform::Delay(1);
  const uint64_t start = platform::NowMs();
  CheckControllerReady();
  EXPECT_FALSE(hostModeState.tncReady);
  EXPECT_NE(RowText(25).find("  PK232 not  READY !  "), std::string::npos);
  EXPECT_GE(platform::NowMs() - start, 4000u);  // the message, then up to 3 s more
}

TEST_F(FakeMachineTest, ClockLineIsYearMonthDayHourMinute) {
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  platform::SetVirtualWallClock({1995, 3, 5, 0}, {14, 7, 0, 0});
  SetControllerClock();
  EXPECT_EQ(wire->SentText(), "DAY 9503051407\r");
}

class HostModeSwitchTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    hostModeState.hostMode = hostModeState.tncConfigured = true;
    linkStatus.linkState = 'S';
    linkStatus.modeFamily = 'P';
  }
};

TEST_F(HostModeSwitchTest, F10LeavesHostModeForTheDumbTerminalAndComesBack) {
  TypeExtendedKey(68);
  RunPass();
  EXPECT_TRUE(hostModeState.dumbTerminal);
  EXPECT_EQ(wire->SentText(), std::string(CommandFrame("HON")) + "DAY 2603050704\r\r");
  EXPECT_EQ(Tones(), 3u);  // "SPP"
  EXPECT_NE(RowText(25).find("Dumb   Terminal   Back with F10"), std::string::npos);

  wire->sent.clear();
  TypeExtendedKey(68);
  RunPass();
  EXPECT_FALSE(hostModeState.dumbTerminal);
  EXPECT_EQ(wire->SentText(), "B\rhost on\r" + std::string(CommandFrame("Pt")) +
                                  std::string(CommandFrame("WON")) +
                                  std::string(CommandFrame("TC")));
}

TEST_F(HostModeSwitchTest, F9OpensTheMaildropCheck) {
  TypeExtendedKey(67);
  RunPass();
  EXPECT_TRUE(hostModeState.maildropCheck);
  EXPECT_EQ(wire->SentText(), std::string(CommandFrame("HON")) + "DAY 2603050704\rMDC\r");
  EXPECT_EQ(Tones(), 2u);  // "SS"
}

TEST_F(HostModeSwitchTest, NothingSwitchesOutsideStandbyButTheLatchFlips) {
  for (LinkState state : {'K', 'L', 'C', 'U'}) {
    linkStatus.linkState = state;
    TypeExtendedKey(68);
    RunPass();
    EXPECT_FALSE(hostModeState.dumbTerminal) << state;
  }
  EXPECT_TRUE(wire->sent.empty());
  EXPECT_FALSE(keys.f10Latch);  // four presses
  TypeExtendedKey(68);
  RunPass();
  linkStatus.linkState = 'S';
  TypeExtendedKey(67);  // F9 is refused while the latch is set
  RunPass();
  EXPECT_FALSE(hostModeState.maildropCheck);
}

TEST_F(HostModeSwitchTest, DumbTerminalShowsReceivedBytesAndEchoesTheTypedOne) {
  hostModeState.dumbTerminal = true;
  TypeKeys("x");
  RunPass();
  EXPECT_EQ(wire->SentText(), "x");
  wire->DeliverNow("x\tcmd:");
  for (int i = 0; i < 8; ++i) RunPass();
  EXPECT_EQ(RowText(19, 2, 4), "xx ");  // the echo of the typed key, then the controller's
  EXPECT_EQ(RowText(17, 9, 12), "cmd:");
}

}  // namespace
