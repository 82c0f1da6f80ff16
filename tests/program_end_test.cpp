// The orderly end: the leaving frames the controller receives, in order, for each way
// the controller is addressed. The end runs in a child process (it ends the program);
// a last platform clean-up reports the bytes sent on stderr.
#include "core/program_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "config/settings.h"
#include "core/main_loop.h"
#include "fake_machine.h"
#include "files/capture_file.h"
#include "link/link_state.h"
#include "message_watch.h"
#include "platform/dos/exit.h"
#include "platform/host/cleanups.h"
#include "platform/pc/timer.h"
#include "serial/com_port.h"

namespace {

TestWire* endWire = nullptr;

void ReportSentBytes() {
  std::string visible;
  for (char c : endWire->SentText()) {
    visible += (uint8_t(c) < 32) ? "<" + std::to_string(int(c)) + ">" : std::string(1, c);
  }
  std::fprintf(stderr, "SENT[%s]\n", visible.c_str());
}

MessageWatch* endMessages = nullptr;

// Whether the capture file is still open, and how often the message line said it closed.
void ReportCapture() {
  std::fprintf(stderr, "CAPTURE[%d %d]\n", int(capture.captureOpen),
               endMessages->Count("Receive file is closed!!"));
}

class ProgramEndTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeMachineTest::SetUp();
    ComOpen(1, 9600, 8, 'n', 1, 'K');
    wire->sent.clear();
    endWire = wire;
  }
  // A terminating signal while the program waits in the main loop.
  static void EndBySignal(int sig) {
    static int signalToRaise;
    signalToRaise = sig;
    InstallExitHandler();
    platform::AddPlatformCleanup(ReportSentBytes);
    platform::RunProgram([] {
      raise(signalToRaise);
      platform::Delay(1);
      return 0;
    });
  }
  void EndWithY() {
    platform::AddPlatformCleanup(ReportSentBytes);
    TypeKeys("y");
    ConfirmExit();
  }
};

TEST_F(ProgramEndTest, HostModeWithMaildropOffSendsGgPaGgHon) {
  EXPECT_EXIT(EndWithY(), ::testing::ExitedWithCode(0),
              "SENT\\[<1>OGG<23><1>OPA<23><1>OGG<23><1>OHON<23>\\]");
}

TEST_F(ProgramEndTest, HostModeWithMaildropOnLeavesPaOut) {
  linkStatus.maildropOn = true;
  EXPECT_EXIT(EndWithY(), ::testing::ExitedWithCode(0),
              "SENT\\[<1>OGG<23><1>OGG<23><1>OHON<23>\\]");
}

TEST_F(ProgramEndTest, DumbTerminalSendsOnlyThePaLine) {
  hostModeState.dumbTerminal = true;
  EXPECT_EXIT(EndWithY(), ::testing::ExitedWithCode(0), "SENT\\[PA <13>\\]");
  linkStatus.maildropOn = true;
  EXPECT_EXIT(EndWithY(), ::testing::ExitedWithCode(0), "SENT\\[\\]");
}

TEST_F(ProgramEndTest, MaildropCheckEndsWithBThenPa) {
  hostModeState.dumbTerminal = true;
  hostModeState.maildropCheck = true;
  EXPECT_EXIT(EndWithY(), ::testing::ExitedWithCode(0), "SENT\\[B<13>PA <13>\\]");
}

TEST_F(ProgramEndTest, ATerminatingSignalInHostModeTakesTheControllerOutOfIt) {
  hostModeState.hostMode = true;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(EndBySignal(sig), ::testing::ExitedWithCode(128 + sig),
                "SENT\\[<1>OGG<23><1>OPA<23><1>OGG<23><1>OHON<23>\\]");
  }
  hostModeState.hostMode = false;  // still at start: host frames would be noise
  EXPECT_EXIT(EndBySignal(SIGTERM), ::testing::ExitedWithCode(128 + SIGTERM), "SENT\\[\\]");
}

// Out of host mode the controller is left as ALT-X leaves it: a maildrop check left
// open would hold it in its maildrop session, deaf to the next start's "restart".
TEST_F(ProgramEndTest, ATerminatingSignalOutOfHostModeLeavesTheControllerAsAltXDoes) {
  hostModeState.dumbTerminal = true;
  EXPECT_EXIT(EndBySignal(SIGTERM), ::testing::ExitedWithCode(128 + SIGTERM), "SENT\\[PA <13>\\]");
  hostModeState.maildropCheck = true;
  EXPECT_EXIT(EndBySignal(SIGHUP), ::testing::ExitedWithCode(128 + SIGHUP),
              "SENT\\[B<13>PA <13>\\]");
}

// Every byte is in the file already: after a failure the file is closed without a word,
// as the screen is reset right after.
TEST_F(ProgramEndTest, AnOpenCaptureFileIsClosedWithItsMessageOrQuietlyOnASignal) {
  char dir[] = "/tmp/telvara-end-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/CAP.TXT";
  platform::Assign(capture.captureFile, name);
  ASSERT_EQ(platform::Rewrite(capture.captureFile), 0);
  capture.captureOpen = true;
  CaptureChar('a');
  MessageWatch watch;
  endMessages = &watch;
  EXPECT_EXIT(
      {
        platform::AddPlatformCleanup(ReportCapture);
        EndWithY();
      },
      ::testing::ExitedWithCode(0), "CAPTURE\\[0 1\\]");
  EXPECT_EXIT(
      {
        platform::AddPlatformCleanup(ReportCapture);
        EndBySignal(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "CAPTURE\\[0 0\\]");
  ResetCapture();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'a');
  std::fclose(f);
  std::remove(name.c_str());
  rmdir(dir);
}

}  // namespace
