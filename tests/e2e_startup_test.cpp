// The built program in tmux: the banner, a missing serial device, the wake-up lines on
// a pseudo-terminal with their pauses, the terminal as it was after SIGTERM, and the
// first start against the stand-in in each state a controller may be found in.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>

#include "pty_peer.h"
#include "config_lines.h"
#include "e2e_wait.h"
#include "sim_process.h"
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
  ASSERT_EQ(kill(std::stoi(FileText(dir + "/pid")), SIGTERM), 0);
  ASSERT_TRUE(tmux.WaitForText("ended"));
  EXPECT_EQ(FileText(dir + "/after"), FileText(dir + "/before"));
  EXPECT_FALSE(FileText(dir + "/before").empty());
}

// The status line once the first status has been decoded: PACTOR standby.
bool StandbyShown(const std::vector<std::string>& rows) {
  return rows[24].find(" PACTOR ") != std::string::npos &&
         rows[24].find("   STB   ") != std::string::npos;
}

class FirstStart : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  void Start(const std::vector<std::string>& simOptions) {
    sim = std::make_unique<SimProcess>(simOptions);
    PutStationConfig(sim->Dir());
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none"});
  }
  std::string Transcript() const { return FileText(sim->Dir() + "/transcript.txt"); }
  // A key pressed while a message holds is dropped with it: the key is pressed again
  // until what it does is seen.
  bool PressUntil(const std::string& key,
                  const std::function<bool(const std::vector<std::string>&)>& seen) {
    return tmux->WaitFor(
        [&](const std::vector<std::string>& rows) {
          if (seen(rows)) return true;
          tmux->SendKeys({key});
          return false;
        },
        30000);
  }
  bool Ended() {
    return tmux->WaitFor([&](const std::vector<std::string>&) { return !tmux->Running(); });
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

// Whatever state the controller is in, the first start reaches host mode and the
// standby status, and ALT-X leaves the controller in command mode.
TEST_P(FirstStart, ReachesHostModeAndStandbyAndAltXLeavesCommandMode) {
  Start(GetParam());
  ASSERT_TRUE(tmux->WaitFor(StandbyShown, 60000)) << Transcript();
  EXPECT_NE(Transcript().find("host mode on"), std::string::npos);
  EXPECT_EQ(sim->Received().find("\x01\x01OHON"), std::string::npos) << "no recovery needed";
  tmux->SendKeys({"M-x"});
  ASSERT_TRUE(tmux->WaitForText("PLease confirm  Y or N :"));
  tmux->SendKeys({"y"});
  ASSERT_TRUE(Ended());
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("host mode off", transcript.rfind("host mode on")), std::string::npos)
      << transcript;
}

INSTANTIATE_TEST_SUITE_P(
    ControllerStates, FirstStart,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--factory-settings"},
                      std::vector<std::string>{"--start-converse"},
                      std::vector<std::string>{"--start-xoff"},
                      std::vector<std::string>{"--answer-delay", "200"},
                      std::vector<std::string>{"--restart-delay", "3000"}),
    [](const auto& info) {
      std::string name;
      for (const std::string& option : info.param) {
        for (char c : option) {
          if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
      }
      return name.empty() ? std::string("Default") : name;
    });

// The new unit's line format is set before host mode, and the operator sees it done.
TEST_F(FirstStart, FactorySettingsAreShownBeingChanged) {
  Start({"--factory-settings"});
  ASSERT_TRUE(tmux->WaitFor(StandbyShown, 60000)) << Transcript();
  EXPECT_NE(Transcript().find("line format 8N1"), std::string::npos);
  ASSERT_TRUE(tmux->WaitForText("7-bit line: AWL 8, par 0, restart"));
  EXPECT_TRUE(tmux->WaitForText("AWLEN was 7"));
}

// A controller that answers but not as a PK-232: ALT-C opens the installation screen,
// Q ends the program, and any other key tries again, which reaches host mode once the
// controller signs on as one.
TEST_F(FirstStart, WrongSignOnHasItsWayOut) {
  Start({"--fault", "wrong-signon"});
  ASSERT_TRUE(tmux->WaitForText("PK232 not  READY !", 30000));
  ASSERT_TRUE(PressUntil("M-c", [](const std::vector<std::string>& rows) {
    return rows[1].find("Installation of new parameters") != std::string::npos;
  }));
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitForText("PK232 not  READY !", 30000));
  sim->Control("normal");
  ASSERT_TRUE(PressUntil("x", StandbyShown)) << Transcript();
}

TEST_F(FirstStart, WrongSignOnEndsWithQ) {
  Start({"--fault", "wrong-signon"});
  ASSERT_TRUE(tmux->WaitForText("PK232 not  READY !", 30000));
  ASSERT_TRUE(PressUntil("q", [&](const std::vector<std::string>&) { return !tmux->Running(); }));
}

// A command the controller refuses is said in words and leaves the status as it was.
TEST_F(FirstStart, RefusedCallIsSaidAndChangesNothing) {
  Start({});
  ASSERT_TRUE(tmux->WaitFor(StandbyShown, 60000)) << Transcript();
  tmux->SendKeys({"F5"});
  ASSERT_TRUE(tmux->WaitForText("Connect to:"));
  tmux->SendKeys({"-l", "12345"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitForText("PK-232 refused: PACTOR call, not a call sign", 20000));
  EXPECT_TRUE(tmux->WaitFor(StandbyShown));
}

}  // namespace
