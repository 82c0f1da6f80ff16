// The start-up's exact bytes and pauses in virtual time, the silent controller, the
// controller's clock, and the switch out of host mode and back.
#include "link/controller_startup.h"

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/settings.h"
#include "config_lines.h"
#include "core/keys.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "fake_machine.h"
#include "message_watch.h"
#include "config/installation_screen.h"
#include "link/host_output.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

// A controller that signs on signOnDelayMs after every "restart" from the answerOn'th
// on, a byte a millisecond as at 9600 baud. One left in host mode (inHostMode) ignores
// plain lines until it takes the leaving frame.
class SigningOnWire : public TestWire {
 public:
  int restarts = 0;
  int answerOn = 1;
  uint64_t signOnDelayMs = 300;
  bool inHostMode = false;
  std::string signOn = "\r\nAEA PK-232M\r\ncmd:";
  void Send(uint8_t byte) override {
    TestWire::Send(byte);
    if (inHostMode) {
      inHostMode = !SentEndsWith("\x01OHON\x17");
      return;
    }
    if (SentEndsWith("restart\r") && ++restarts >= answerOn) {
      const uint64_t at = platform::NowMs() + signOnDelayMs;
      for (size_t i = 0; i < signOn.size(); ++i) Deliver(signOn.substr(i, 1), at + i);
    }
  }

};

class StartUpTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetLineWatch();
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
            "hpoll off\rPTHUFF ON\rACRR 0\rXFLOW OFF\r"
            "host on\r");
  EXPECT_TRUE(hostModeState.hostMode);
  EXPECT_EQ(RowText(16, 2, 13), "AEA PK-232M ");
  EXPECT_EQ(RowText(1, 22, 26), " QRX ");
}

TEST_F(StartUpTest, SilentControllerAsksForAKeyAndWakesItAgain) {
  controller->answerOn = 3;  // the first wake-up restarts twice, the second time recovering
  std::string message, title;
  RunAt(19000, [&] { message = RowText(25); });
  TypeKeysAt(20000, "x");  // any key but Q: the installation screen
  RunAt(21000, [&] { title = RowText(2); });
  TypeKeysAt(22000, "\x1b");
  StartUp();
  EXPECT_EQ(controller->restarts, 3);
  EXPECT_NE(message.find("Use ALT-C for configuration or  Q  to stop!"), std::string::npos);
  EXPECT_NE(title.find("Installation of new parameters"), std::string::npos);
  EXPECT_GE(SentAt(Find("*\r", Find("*\r", 1) + 1)), 22000u);
}

// However soon the sign-on comes after "restart", and however slowly it arrives, it is
// read whole: at once (while the old drain still read and dropped it), during the
// 500 ms wait, and still arriving when the answer is first looked at.
TEST_F(StartUpTest, SignOnIsTakenWhenItComesAtOnceOrStillArrives) {
  for (uint64_t delay : {0u, 300u, 690u}) {
    SCOPED_TRACE(delay);
    StartUpTest::TearDown();
    SetUp();
    controller->signOn = "\r\nAEA PK-232M Multi-Mode Data Controller\r\nRelease 15.MAR.95\r\ncmd:";
    controller->signOnDelayMs = delay;
    StartUp();
    EXPECT_EQ(controller->restarts, 1);
    EXPECT_TRUE(hostModeState.hostMode);
    EXPECT_EQ(RowText(25).find("NOT"), std::string::npos);
    EXPECT_EQ(RowText(16, 2, 50), "Release 15.MAR.95                                ");
    EXPECT_EQ(RowText(17, 2, 6), "cmd: ");
  }
}

// A controller left in host mode (the program before killed, the PC's power gone)
// answers nothing; the wake-up then sends it the leaving frame at once, and "*" and
// "restart" reach its command mode: no silence is said and no key is needed.
TEST_F(StartUpTest, ControllerLeftInHostModeIsTakenOutOfItByTheFirstWakeUp) {
  controller->inHostMode = true;
  MessageWatch watch;
  StartUp();
  EXPECT_TRUE(hostModeState.hostMode);
  const std::string sent = controller->SentText();
  EXPECT_EQ(sent.substr(0, 31), "*\rrestart\r\x01\x01OHON\x17*\rrestart\rDAY ");
  EXPECT_EQ(controller->restarts, 1);
  EXPECT_EQ(watch.messages, std::vector<std::string>(2, "No CFG-File. Build in parameters are used !"));
}

// The wake-up after the device came back: the settings in force stay, changed on the
// installation screen perhaps without a save, and the command lines read at the start go
// out again. Without a file nothing is said again: the start has said it.
TEST_F(StartUpTest, WakeUpAfterTheStartKeepsTheSettingsInForceAndSendsTheStartsCommands) {
  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    StartUpTest::TearDown();
    SetUp();
    TempFolder folder;
    std::vector<std::string> lines = DefaultConfigLines();
    lines.push_back("MAXUSERS 1");
    if (withFile) PutFile(std::string(kConfigFileName), Joined(lines));
    StartUp();
    settings.myCall = "DK0XX";
    settings.charDelay = 5;
    const size_t before = controller->sent.size();
    const size_t tones = Tones();
    BringControllerUp(true);
    const std::string again = controller->SentText().substr(before);
    EXPECT_EQ(settings.myCall, "DK0XX");
    EXPECT_EQ(settings.charDelay, 5);
    EXPECT_EQ(again.find("MAXUSERS 1\r") != std::string::npos, withFile) << again;
    EXPECT_EQ(Tones(), tones) << "no message: each sounds";
    EXPECT_TRUE(hostModeState.hostMode);
  }
}

// The installation screen closes the port while it waits: the device may go and come
// back meanwhile, with a controller that restarted (its power cut with the adapter's),
// or another port is chosen. Left, the screen has the controller asked for its status,
// and one that does not answer is woken as at start; one that answers is left alone.
TEST_F(StartUpTest, AfterTheInstallationScreenASilentControllerIsWoken) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    StartUpTest::TearDown();
    SetUp();
    StartUp();
    linkStatus.linkState = 'S';
    if (answers) controller->pollAnswer = "\x01OOPPt0R\x17";
    const size_t before = controller->sent.size();
    TypeKeys("\x1b");
    ConfigureKey();
    const std::string after = controller->SentText().substr(before);
    EXPECT_EQ(after.substr(0, 5), "\x01OOP\x17");
    EXPECT_EQ(controller->restarts, answers ? 1 : 2) << after;
    EXPECT_EQ(after.find("host on\r") != std::string::npos, !answers);
  }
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
  Text answer;
  CheckControllerReady(answer);
  EXPECT_FALSE(hostModeState.tncReady);
  EXPECT_NE(RowText(25).find("  PK232 not  READY !  "), std::string::npos);
  EXPECT_GE(platform::NowMs() - start, 4000u);  // the message, then up to 3 s more
}

// A controller that never stops talking cannot hold the start-up: the answer ends
// after 255 characters.
TEST_F(StartUpTest, EndlessAnswerEndsAfter255Characters) {
  Text answer;
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  DrawTerminalScreen();
  for (uint64_t at = 0; at < 2000; ++at) controller->Deliver("x", platform::NowMs() + at);
  platform::Delay(1);
  CheckControllerReady(answer);
  EXPECT_EQ(answer.size(), 255u);
  EXPECT_GT(ComCharsWaiting(), 1000u) << "the rest is left to the frame reader";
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
