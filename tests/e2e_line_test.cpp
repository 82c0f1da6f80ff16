// The built program in tmux against pk232sim when the line is hard on it: a burst many
// times the ring at the line rate, noise, a controller that falls silent, a device that
// goes and comes back (in host mode and in the dumb terminal, and a terminal in use
// behind its old name), a terminating signal, and files that are not files. How fast
// keys act meanwhile is measured by bench/key_latency.py.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "e2e_wait.h"
#include "received_bytes.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

class LineEndToEnd : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& simOptions = {}) {
    sim = std::make_unique<SimProcess>(simOptions);
    StartProgram();
  }
  // exec: the window's process is the program itself, for the signal tests.
  void StartProgram() {
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && exec " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none"});
    ASSERT_TRUE(tmux->PassBanner());
  }
  // In host mode with the answer to the first status request read.
  void StartInHostMode() {
    Start();
    ASSERT_TRUE(sim->WaitReceived(Frame("OOP") + Frame("OOP"), 30000)) << sim->Received();
  }
  // Types one key and waits until the stand-in has it.
  bool KeyActs(char key) const {
    const auto count = [&] {
      const std::string got = sim->Received();
      return std::count(got.begin(), got.end(), key);
    };
    const auto before = count();
    tmux->SendKeys({"-l", std::string(1, key)});
    return WaitUntil([&] { return count() > before; });
  }
  bool WaitTranscriptHolds(const std::string& text) const {
    return WaitUntil([&] {
      return FileContents(sim->Dir() + "/transcript.txt").find(text) != std::string::npos;
    });
  }
  bool Ended() const {
    return tmux->WaitFor([&](const std::vector<std::string>&) { return !tmux->Running(); });
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

// The burst's size: 20 kB (five rings, 21 s at 9600 baud) in the suite, which every
// change runs; TELVARA_TEST_BURST=102400 for the 100 kB run (107 s).
size_t BurstBytes() {
  const char* bytes = std::getenv("TELVARA_TEST_BURST");
  return bytes ? std::strtoul(bytes, nullptr, 10) : 20 * 1024;
}

// The number that starts the burst's last whole line, as the stand-in numbers them.
std::string LastWholeBurstLine(size_t burst) {
  const size_t line =
      std::string("000001 The quick brown fox jumps over the lazy dog 0123456789\r").size();
  char number[32];
  std::snprintf(number, sizeof number, "%06zu The quick", burst / line);
  return number;
}

// A burst of text frames reaches the pseudo-terminal at once; the line brings it at 9600
// baud, many times the ring, and the capture file holds it byte for byte. A key typed
// meanwhile goes out before the burst has all come.
TEST_F(LineEndToEnd, ABurstManyTimesTheRingArrivesWholeWhileKeysAct) {
  const size_t kBurst = BurstBytes();
  StartInHostMode();
  tmux->SendKeys({"M-f"});
  ASSERT_TRUE(tmux->WaitForText("Name of receive file (Return = None):"));
  tmux->SendKeys({"-l", "burst.txt"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitForText("Receive file opened!  END with ALT-F !!"));
  ASSERT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return ColumnOf(rows[24], "Receive file OPEN");
  }));
  sim->Control("burst " + std::to_string(kBurst));
  ASSERT_TRUE(tmux->WaitForText("The quick brown fox", 20000));
  ASSERT_TRUE(KeyActs('q'));
  EXPECT_FALSE(tmux->WaitForText(LastWholeBurstLine(kBurst), 0)) << "the key waited for the burst";
  const std::string capture = sim->Dir() + "/BURST.TXT";
  std::string expected;
  WaitUntil(
      [&] {
        expected = AsReceived(sim->SentText());
        return expected.size() >= kBurst && FileContents(capture).size() >= expected.size();
      },
      200000);
  tmux->SendKeys({"M-f"});
  ASSERT_TRUE(tmux->WaitForText("Receive file is closed!!"));
  ASSERT_GE(expected.size(), kBurst);
  const std::string got = FileContents(capture);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "first difference at "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                      got.begin();
}

// Noise at the line rate for 20 s: a key typed in it still reaches the controller.
TEST_F(LineEndToEnd, NoiseAtTheLineRateLeavesKeysActing) {
  StartInHostMode();
  sim->Control("noise 20000");
  ASSERT_TRUE(WaitTranscriptHolds("control: noise 20000"));
  EXPECT_TRUE(KeyActs('q'));
  EXPECT_TRUE(tmux->Running());
}

// Polls unanswered for 10 s are said, and so are answers again.
TEST_F(LineEndToEnd, SilenceIsSaidAndSoAreAnswersAgain) {
  StartInHostMode();
  sim->Control("silent");
  ASSERT_TRUE(tmux->WaitForText("NO RESPONSE from PK-232", 25000));
  sim->Control("normal");
  EXPECT_TRUE(tmux->WaitForText("PK-232 answers again", 15000));
}

// SIGTERM ends the program, and the controller has been taken out of host mode.
TEST_F(LineEndToEnd, ASignalTakesTheControllerOutOfHostMode) {
  StartInHostMode();
  kill(tmux->PanePid(), SIGTERM);
  ASSERT_TRUE(sim->WaitReceived(Frame("OGG") + Frame("OPA") + Frame("OGG") + Frame("OHON")));
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(WaitTranscriptHolds("host mode off"));
}

// A terminal in use put behind the old name of a device that went is left alone: the
// reason is said, and by the time the device is back nothing was done to the terminal.
TEST_F(LineEndToEnd, ATerminalInUseBehindTheDevicesNameIsLeftAlone) {
  StartInHostMode();
  sim->Stop();
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is gone, waiting for it to come back"));
  TmuxSession shell("sleep 600");
  const std::string tty = shell.PaneTty();
  ASSERT_FALSE(tty.empty());
  std::filesystem::create_symlink(tty, sim->LinkPath());
  EXPECT_TRUE(tmux->WaitForText("is the terminal of process")) << "the reason is said";
  std::filesystem::remove(sim->LinkPath());
  sim->Start();
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is back", 10000));
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  EXPECT_TRUE((t.c_lflag & ECHO) && (t.c_lflag & ICANON)) << "its echo and editing stay";
  for (const std::string& row : shell.Screen()) {
    EXPECT_EQ(row.find_first_not_of(' '), std::string::npos) << "nothing written into it";
  }
}

// The stand-in ends: its link goes with it, and the program says the device is gone.
// The stand-in back (a fresh controller in command mode) does not answer the status
// poll and is woken as at start.
TEST_F(LineEndToEnd, ADeviceThatComesBackIsWokenAsAtStart) {
  StartInHostMode();
  sim->Stop();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim->LinkPath())));
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is gone, waiting for it to come back"));
  sim->Start();
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is back", 10000));
  ASSERT_TRUE(sim->WaitReceived("host on\r", 30000)) << sim->Received();
  const std::string got = sim->Received();
  EXPECT_EQ(got.find("\x01\x01OHON\x17"), got.find(Frame("OOP")) + Frame("OOP").size())
      << "the poll unanswered, the wake-up begins with the recovery";
}

// In the dumb terminal the same loss and return are said; the stand-in back in command
// mode is sent nothing until a key is typed, which goes out bare.
TEST_F(LineEndToEnd, TheDumbTerminalSaysADeviceThatGoesAndComesBackAndSendsItNoFrame) {
  StartInHostMode();
  tmux->SendKeys({"F10"});
  ASSERT_TRUE(tmux->WaitForText("Dumb   Terminal"));
  sim->Stop();
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is gone, waiting for it to come back"));
  sim->Start();
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is back", 10000));
  // Keys typed while the message holds are dropped with it.
  ASSERT_TRUE(tmux->PressUntil({"-l", "q"},
                               [&] { return sim->Received().find('q') != std::string::npos; }));
  const std::string got = sim->Received();
  EXPECT_EQ(got.find_first_not_of('q'), std::string::npos) << got << ": no poll, no wake-up";
}

struct NotAFileCase {
  const char* name;
  void (*make)(const std::string& path);
};

class NotAFileEndToEnd : public LineEndToEnd, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFileEndToEnd, ACallListThatIsNotAFileHoldsNothing) {
  sim = std::make_unique<SimProcess>();
  GetParam().make(sim->Dir() + "/TELVARA.CAL");
  StartProgram();
  ASSERT_TRUE(sim->WaitReceived(Frame("OOP") + Frame("OOP"), 30000)) << sim->Received();
  kill(tmux->PanePid(), SIGTERM);
  EXPECT_TRUE(Ended());
}

INSTANTIATE_TEST_SUITE_P(
    , NotAFileEndToEnd,
    ::testing::Values(NotAFileCase{"Fifo",
                                   [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
                      NotAFileCase{"DevZero",
                                   [](const std::string& path) {
                                     std::filesystem::create_symlink("/dev/zero", path);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
