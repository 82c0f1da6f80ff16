// The built program in tmux against pk232sim when the line is hard on it: a 100 kB burst
// at the line rate, noise, a controller that falls silent, a device that goes and comes
// back (in host mode and in the dumb terminal, and a terminal in use behind its old
// name), a terminating signal, and files
// that are not files. Key latencies are measured from tmux's send-keys to the byte's
// arrival at the stand-in and written to the test's log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "received_bytes.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;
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
  }
  // In host mode with the answer to the first status request read.
  void StartInHostMode() {
    Start();
    ASSERT_TRUE(sim->WaitReceived(Frame("OOP") + Frame("OOP"), 30000)) << sim->Received();
  }
  // Types one key and waits until the stand-in has it; milliseconds from send-keys.
  double KeyLatencyMs(char key) const {
    const auto count = [&] {
      const std::string got = sim->Received();
      return std::count(got.begin(), got.end(), key);
    };
    const auto before = count();
    const auto sent = Clock::now();
    tmux->SendKeys({"-l", std::string(1, key)});
    while (count() == before && Clock::now() - sent < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  }
  // Keys typed one a second for seconds; the worst latency, all of them logged.
  double WorstKeyLatencyMs(const char* what, int seconds) const {
    double worst = 0;
    std::string log = std::string("key latency ") + what + " (ms):";
    for (int i = 0; i < seconds; ++i) {
      const double ms = KeyLatencyMs('q');
      worst = std::max(worst, ms);
      log += " " + std::to_string(int(ms));
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    std::printf("%s\n", log.c_str());
    return worst;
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

// A burst of text frames reaches the pseudo-terminal at once; the line brings it at 9600
// baud, many times the ring, and the capture file holds it byte for byte. Keys typed
// meanwhile act within a frame's time.
TEST_F(LineEndToEnd, ABurstManyTimesTheRingArrivesWholeWhileKeysAct) {
  const size_t kBurst = BurstBytes();
  StartInHostMode();
  tmux->SendKeys({"M-f"});
  ASSERT_TRUE(tmux->WaitForText("Name of receive file (Return = None):"));
  tmux->SendKeys({"-l", "burst.txt"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitForText("Receive file opened!  END with ALT-F !!"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  sim->Control("burst " + std::to_string(kBurst));
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_LT(WorstKeyLatencyMs("under traffic at the line rate", 10), 1000);
  const std::string capture = sim->Dir() + "/BURST.TXT";
  std::string expected;
  while (Clock::now() - start < std::chrono::seconds(200)) {
    expected = AsReceived(sim->SentText());
    if (expected.size() >= kBurst && FileContents(capture).size() >= expected.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("burst of %zu bytes received in %.1f s (the line needs %.1f s)\n", kBurst, seconds,
              kBurst * 10.0 / 9600);
  tmux->SendKeys({"M-f"});
  ASSERT_TRUE(tmux->WaitForText("Receive file is closed!!"));
  ASSERT_GE(expected.size(), kBurst);
  const std::string got = FileContents(capture);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "first difference at "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                      got.begin();
}

TEST_F(LineEndToEnd, NoiseAtTheLineRateLeavesKeysActing) {
  StartInHostMode();
  sim->Control("noise 20000");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_LT(WorstKeyLatencyMs("under noise at the line rate", 10), 500);
  EXPECT_TRUE(tmux->Running());
}

// Polls unanswered for 10 s are said, and so are answers again; then SIGTERM ends the
// program and the controller has been taken out of host mode.
TEST_F(LineEndToEnd, SilenceIsSaidAndASignalTakesTheControllerOutOfHostMode) {
  StartInHostMode();
  sim->Control("silent");
  ASSERT_TRUE(tmux->WaitForText("NO RESPONSE from PK-232", 25000));
  sim->Control("normal");
  ASSERT_TRUE(tmux->WaitForText("PK-232 answers again", 15000));
  kill(tmux->PanePid(), SIGTERM);
  ASSERT_TRUE(sim->WaitReceived(Frame("OGG") + Frame("OPA") + Frame("OGG") + Frame("OHON")));
  EXPECT_TRUE(Ended());
  EXPECT_NE(FileContents(sim->Dir() + "/transcript.txt").find("host mode off"), std::string::npos);
}

// The stand-in ends: its link goes with it, the program says the device is gone, and a
// terminal in use put behind the old name is left alone. The stand-in back (a fresh
// controller in command mode) does not answer the status poll and is woken as at start.
TEST_F(LineEndToEnd, ADeviceThatGoesAndComesBackAndATerminalInUseBehindItsName) {
  StartInHostMode();
  sim->Stop();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim->LinkPath())));
  ASSERT_TRUE(tmux->WaitForText("COM1: the device is gone, waiting for it to come back"));

  TmuxSession shell("sleep 600");
  const std::string tty = shell.PaneTty();
  ASSERT_FALSE(tty.empty());
  std::filesystem::create_symlink(tty, sim->LinkPath());
  EXPECT_TRUE(tmux->WaitForText("is the terminal of process")) << "the reason is said";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  EXPECT_TRUE((t.c_lflag & ECHO) && (t.c_lflag & ICANON)) << "its echo and editing stay";
  for (const std::string& row : shell.Screen()) {
    EXPECT_EQ(row.find_first_not_of(' '), std::string::npos) << "nothing written into it";
  }
  std::filesystem::remove(sim->LinkPath());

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
  std::this_thread::sleep_for(std::chrono::seconds(2));
  tmux->SendKeys({"-l", "q"});
  ASSERT_TRUE(sim->WaitReceived("q"));
  EXPECT_EQ(sim->Received(), "q") << "no poll, no wake-up";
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
  const auto signalled = Clock::now();
  kill(tmux->PanePid(), SIGTERM);
  EXPECT_TRUE(Ended());
  EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(3));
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
