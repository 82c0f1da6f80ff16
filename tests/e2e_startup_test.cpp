// The built program in tmux: the banner, a missing serial device, the wake-up lines on
// a pseudo-terminal with their pauses, and the terminal as it was after SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pty_peer.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

// A folder of the test's own, removed with everything in it at the end.
struct TempDir {
  TempDir() {
    char pattern[] = "/tmp/telvara-e2e-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  operator std::string() const { return path; }  // NOLINT
  std::string path;
};

// The pseudo-terminal under a name in the test's folder, as the stand-in gives its
// own: a program that another test left ending, and that looks for its device again,
// cannot take this test's terminal when it gets a number that one had.
std::string DeviceIn(const std::string& dir, const PtyPeer& pty) {
  std::filesystem::create_symlink(pty.SlavePath(), dir + "/pk232");
  return dir + "/pk232";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EndToEnd, MissingDeviceShowsTheBannerThenThePortError) {
  const TempDir temp;
  const std::string dir = temp;
  TmuxSession tmux("cd " + ShellQuote(dir) + " && " + kTelvara,
                   {"TELVARA_COM1=" + dir + "/no-such-device", "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(tmux.WaitFor(RowShows(11, "TELVARA program V 1.15")));
  EXPECT_EQ(ColumnOf(tmux.Screen()[11], "TELVARA program V 1.15"), 25);
  ASSERT_TRUE(tmux.WaitFor(RowShows(24, "****  ERROR: COM1 not installed !  ****"), 15000))
      << tmux.Screen()[24];
}

TEST(EndToEnd, WakeUpLinesArriveWithTheirPauses) {
  const TempDir temp;
  const std::string dir = temp;
  PtyPeer pty;
  TmuxSession tmux("cd " + ShellQuote(dir) + " && " + kTelvara,
                   {"TELVARA_COM1=" + DeviceIn(dir, pty), "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(tmux.PassBanner());
  ASSERT_TRUE(pty.ReadUntil("*\rrestart\r", 20000)) << pty.Text();
  const size_t star = pty.Text().find("*\rrestart\r");
  // "*", 20 ms, CR; 245 ms to "r"; then 20 ms per letter. The exact pauses are checked in
  // virtual time; here each pause need only exist. A loaded machine stretches them, and
  // a late look at one byte shortens the pause after it: hence half of each as the
  // least, and the letters' pauses counted together, which one late look cannot undo.
  EXPECT_GE(pty.MsBetween(star, star + 1), 10.0);
  EXPECT_LT(pty.MsBetween(star, star + 1), 250.0);
  EXPECT_GE(pty.MsBetween(star + 1, star + 2), 122.0);
  EXPECT_LT(pty.MsBetween(star + 1, star + 2), 1000.0);
  EXPECT_GE(pty.MsBetween(star + 2, star + 9), 70.0) << "seven pauses of 20 ms";
  EXPECT_LT(pty.MsBetween(star + 2, star + 9), 1000.0);
  // The terminal screen is drawn meanwhile.
  EXPECT_TRUE(tmux.WaitForText("Commands & Transmit")) << [&] {
    std::string all;
    for (const std::string& row : tmux.Screen()) all += row + "\n";
    return all;
  }();
  EXPECT_TRUE(tmux.WaitFor(RowShows(0, " Receive ")));
}

TEST(EndToEnd, SigtermLeavesTheTerminalAsItWasFound) {
  const TempDir temp;
  const std::string dir = temp;
  PtyPeer pty;
  TmuxSession tmux("cd " + ShellQuote(dir) + " && stty -g > before && sh -c 'echo $$ > pid; exec " +
                       kTelvara + "'; stty -g > after; echo ended",
                   {"TELVARA_COM1=" + DeviceIn(dir, pty), "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(tmux.PassBanner());
  ASSERT_TRUE(tmux.WaitForText("Commands & Transmit", 15000));
  ASSERT_EQ(kill(std::stoi(ReadFile(dir + "/pid")), SIGTERM), 0);
  ASSERT_TRUE(tmux.WaitForText("ended"));
  EXPECT_EQ(ReadFile(dir + "/after"), ReadFile(dir + "/before"));
  EXPECT_FALSE(ReadFile(dir + "/before").empty());
}

}  // namespace
