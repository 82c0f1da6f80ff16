// The start-up's exact bytes and pauses in virtual time, the silent controller, the
// controller's clock, and the switch out of host mode and back.
#include "link/controller_startup.h"

#include <gtest/gtest.h>

#include "base/scan_codes.h"
#include "config/config_file.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "config_lines.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "fake_machine.h"
#include "link/host_output.h"
#include "link/line_watch.h"
#include "link/status_decoder.h"
#include "link/link_state.h"
#include "message_watch.h"
#include "pk232_wire.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "screen/keys.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

class StartUpTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetLineWatch();
    auto peer = std::make_unique<Pk232Wire>();
    controller = peer.get();
    platform::AttachWire(1, std::move(peer));
    settings.myCall = "DL1ABC";
    settings.mySelcall = "DABC";
  }
  size_t Find(const std::string& text, size_t from = 0) const {
    return controller->SentText().find(text, from);
  }
  uint64_t SentAt(size_t index) const { return controller->sent.at(index).atMs; }
  Pk232Wire* controller = nullptr;
};

// XON, CANLINE and COMMAND go first, so that a held or conversing controller takes the
// lines; host mode is confirmed with the poll and HPOLL OFF with its query.
TEST_F(StartUpTest, WakesTheControllerAndEntersHostModeWithTheSpecifiedLines) {
  StartUp();
  ASSERT_EQ(Find("\x11\x18\x03*\r"), 0u);
  EXPECT_EQ(SentAt(4) - SentAt(3), 20u);   // "*", CR
  EXPECT_EQ(SentAt(5) - SentAt(4), 245u);  // CR to "r": 35, 200, one drained read
  for (size_t i = 6; i < 12; ++i) EXPECT_EQ(SentAt(i) - SentAt(i - 1), 20u);
  EXPECT_EQ(controller->SentText().substr(5),
            "restart\r"
            "DAY 2603050704\r"
            "AWL 8\rpar 0\r8b on\rEAS ON\recho off\rMycall DL1ABC\rMys DABC\r"
            "hpoll off\rPTHUFF 1\rACRRTTY 0\rXFLOW OFF\r"
            "host on\r"
            "\x01OGG\x17\x01OHP\x17");
  EXPECT_FALSE(hostModeState.pollBlocks);
  EXPECT_TRUE(hostModeState.hostMode);
  EXPECT_EQ(RowText(16, 2, 13), "AEA PK-232M ");
  EXPECT_EQ(RowText(1, 22, 26), " QRX ");
}

TEST_F(StartUpTest, SilentControllerAsksForAKeyAndWakesItAgain) {
  controller->answerOn = 3;  // the first wake-up restarts twice, the second time recovering
  std::string message, title;
  RunAt(29000, [&] { message = RowText(25); });
  TypeKeysAt(30000, "x");  // any key but Q: the installation screen
  RunAt(31000, [&] { title = RowText(2); });
  TypeKeysAt(32000, "\x1b");
  StartUp();
  EXPECT_EQ(controller->restarts, 3);
  EXPECT_NE(message.find("Use ALT-C for configuration or  Q  to stop!"), std::string::npos);
  EXPECT_NE(title.find("Installation of new parameters"), std::string::npos);
  EXPECT_GE(SentAt(Find("*\r", Find("*\r", Find("*\r") + 1) + 1)), 32000u);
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
  EXPECT_EQ(sent.substr(0, 37),
            "\x11\x18\x03*\rrestart\r\x01\x01OHON\x17\x11\x18\x03*\rrestart\rDAY ");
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
    BringControllerUp(true, SendCommandLines);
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
    linkStatus.linkState = LinkState::kStandby;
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

// Another controller, or one left at its maildrop prompt, is not taken for a PK-232; the
// operator has the way out: any key tries again, ALT-C opens the installation screen,
// Q ends the program.
class NotReadyTest : public StartUpTest {
 protected:
  void SetUp() override {
    StartUpTest::SetUp();
    ComOpen(1, 9600, 8, 'n', 1, 'K');
    DrawTerminalScreen();
    controller->DeliverNow("KAM Plus cmd:");
    platform::Delay(1);
  }
};

TEST_F(NotReadyTest, AnyKeyTriesAgainAndAltCOpensTheInstallationScreen) {
  for (bool altC : {false, true}) {
    SCOPED_TRACE(altC);
    NotReadyTest::TearDown();
    SetUp();
    std::string title;
    MessageWatch watch;
    const uint64_t start = platform::NowMs();
    if (altC) {
      RunAt(start + 30000, [] { TypeExtendedKey(key::kAltC); });
      RunAt(start + 31000, [&] { title = RowText(2); });
      TypeKeysAt(start + 32000, "\x1b");
    } else {
      TypeKeysAt(start + 30000, "x");
    }
    Text answer;
    CheckControllerReady(answer);
    EXPECT_FALSE(hostModeState.tncReady);
    EXPECT_EQ(watch.messages, (std::vector<std::string>{
                                  "  PK232 not  READY !  ",
                                  "Use ALT-C for configuration or  Q  to stop!"}));
    EXPECT_EQ(title.find("Installation of new parameters") != std::string::npos, altC);
  }
}

TEST_F(NotReadyTest, QEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TypeKeysAt(platform::NowMs() + 30000, "q");
        Text answer;
        CheckControllerReady(answer);
      },
      ::testing::ExitedWithCode(0), "");
}

// A new unit talks 7 bits with even parity: its sign-on is read with bit 7 masked, the
// line format is set and made to take effect with a restart, and the operator sees it.
TEST_F(StartUpTest, ControllerAtSevenBitsIsSetToEightAndRestarted) {
  controller->sevenBit = true;
  StartUp();
  EXPECT_TRUE(hostModeState.hostMode);
  EXPECT_FALSE(controller->sevenBit);
  EXPECT_EQ(controller->restarts, 2);
  const std::string sent = controller->SentText();
  EXPECT_NE(sent.find("restart\rAWL 8\rpar 0\rrestart\rDAY "), std::string::npos) << sent;
  std::string pane;
  for (int row = 2; row <= 17; ++row) pane += RowText(row, 2, 40) + "|";
  EXPECT_NE(pane.find("7-bit line: AWL 8, par 0, restart"), std::string::npos) << pane;
  EXPECT_NE(pane.find("AEA PK-232M"), std::string::npos) << pane;
  EXPECT_NE(pane.find("AEA PK-232M"), pane.rfind("AEA PK-232M")) << "read at 7 and at 8 bits";
}

// An unconfirmed host mode is left the recovery way and the controller woken again,
// with nothing said; one that never confirms is the operator's to go on with.
TEST_F(StartUpTest, HostModeUnconfirmedIsRecoveredBeforeTheOperatorIsTold) {
  controller->ggAnswerFrom = 2;
  MessageWatch watch;
  StartUp();
  EXPECT_TRUE(hostModeState.hostMode);
  const std::string sent = controller->SentText();
  EXPECT_NE(sent.find("host on\r\x01OGG\x17\x01\x01OHON\x17\x11\x18\x03*\rrestart\r"),
            std::string::npos);
  EXPECT_EQ(controller->hostEntries, 2);
  EXPECT_TRUE(watch.messages.size() <= 2) << "only the missing file's";
  for (const std::string& m : watch.messages) EXPECT_EQ(m.find("READY"), std::string::npos);
}

TEST_F(StartUpTest, HostModeNeverConfirmedAsksTheOperator) {
  controller->ggAnswerFrom = 3;
  MessageWatch watch;
  TypeKeysAt(60000, "x");
  StartUp();
  EXPECT_TRUE(hostModeState.hostMode);
  EXPECT_EQ(controller->hostEntries, 3);
  ASSERT_GE(watch.messages.size(), 2u);
  EXPECT_EQ(watch.Count("  PK232 not  READY !  "), 1);
}

// HPOLL left ON is turned off in host mode; a controller that keeps it is polled.
TEST_F(StartUpTest, BlocksThatWaitForAPollArePolledFor) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    StartUpTest::TearDown();
    SetUp();
    controller->hpollAnswer = "\x01OHPY\x17";
    if (refused) controller->hpollOffAnswer = "\x01OHP\x01\x17";
    StartUp();
    EXPECT_NE(controller->SentText().find("\x01OHP\x17\x01OHPN\x17"), std::string::npos);
    EXPECT_EQ(hostModeState.pollBlocks, refused);
    const size_t before = controller->sent.size();
    StatusPoll();
    EXPECT_EQ(controller->SentText().substr(before),
              refused ? "\x01OOP\x17\x01OGG\x17" : "\x01OOP\x17");
  }
}

// A controller that never stops talking cannot hold the start-up: the answer ends
// after 255 characters.
TEST_F(StartUpTest, EndlessAnswerEndsAfter255Characters) {
  Text answer;
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  DrawTerminalScreen();
  for (uint64_t at = 0; at < 2000; ++at) controller->Deliver("x", platform::NowMs() + at);
  platform::Delay(1);
  TypeKeysAt(platform::NowMs() + 30000, "x");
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
    linkStatus.linkState = LinkState::kStandby;
    linkStatus.modeFamily = 'P';
  }
};

TEST_F(HostModeSwitchTest, F10LeavesHostModeForTheDumbTerminalAndComesBack) {
  TypeExtendedKey(key::kF10);
  RunPass();
  EXPECT_TRUE(hostModeState.dumbTerminal);
  EXPECT_EQ(wire->SentText(), std::string(CommandFrame("HON")) + "DAY 2603050704\r\r");
  EXPECT_EQ(Tones(), 3u);  // "SPP"
  EXPECT_NE(RowText(25).find("Dumb   Terminal   Back with F10"), std::string::npos);

  wire->sent.clear();
  wire->ggPollAnswer = std::string("\x01OGG\0\x17", 6);
  TypeExtendedKey(key::kF10);
  RunPass();
  EXPECT_FALSE(hostModeState.dumbTerminal);
  EXPECT_EQ(wire->SentText(), "B\rhost on\r" + std::string(CommandFrame("GG")) +
                                  std::string(CommandFrame("Pt")) +
                                  std::string(CommandFrame("WON")) +
                                  std::string(CommandFrame("TC")));
}

// A controller that does not confirm host mode on the way back (restarted meanwhile, or
// it took the "B" as text) is taken out of it the recovery way and woken as at start.
TEST_F(HostModeSwitchTest, ReturnNotConfirmedWakesTheControllerAgain) {
  auto peer = std::make_unique<Pk232Wire>();
  Pk232Wire* controller = peer.get();
  controller->ggAnswerFrom = 2;
  platform::AttachWire(1, std::move(peer));
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  hostModeState.dumbTerminal = true;
  hostModeState.hostMode = false;
  ToggleDumbTerminal();
  EXPECT_FALSE(hostModeState.dumbTerminal);
  EXPECT_TRUE(hostModeState.hostMode);
  EXPECT_EQ(controller->hostEntries, 2);
  EXPECT_NE(controller->SentText().find("B\rhost on\r\x01OGG\x17\x01\x01OHON\x17\x11\x18\x03*\r"
                                        "restart\r"),
            std::string::npos);
}

TEST_F(HostModeSwitchTest, F9OpensTheMaildropCheck) {
  TypeExtendedKey(key::kF9);
  RunPass();
  EXPECT_TRUE(hostModeState.maildropCheck);
  EXPECT_EQ(wire->SentText(), std::string(CommandFrame("HON")) + "DAY 2603050704\rMDC\r");
  EXPECT_EQ(Tones(), 2u);  // "SS"
}

TEST_F(HostModeSwitchTest, NothingSwitchesOutsideStandbyButTheLatchFlips) {
  for (LinkState state :
       {LinkState::kConnected, LinkState::kListen, LinkState::kCalling, LinkState::kUnproto}) {
    linkStatus.linkState = state;
    TypeExtendedKey(key::kF10);
    RunPass();
    EXPECT_FALSE(hostModeState.dumbTerminal) << state;
  }
  EXPECT_TRUE(wire->sent.empty());
  EXPECT_FALSE(keys.f10Latch);  // four presses
  TypeExtendedKey(key::kF10);
  RunPass();
  linkStatus.linkState = LinkState::kStandby;
  TypeExtendedKey(key::kF9);  // F9 is refused while the latch is set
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

// Only the echo of the key just typed goes to the typing position: the far end's
// later copies of that character are received text like any other.
TEST_F(HostModeSwitchTest, DumbTerminalTakesOnlyOneEchoOfTheTypedKey) {
  hostModeState.dumbTerminal = true;
  TypeKeys("x");
  RunPass();
  wire->DeliverNow("xwxyz");
  for (int i = 0; i < 8; ++i) RunPass();
  EXPECT_EQ(RowText(19, 2, 4), "xx ");
  EXPECT_EQ(RowText(17, 2, 6), "wxyz ");
}

}  // namespace
