// A file on the air and a shell, in tmux against pk232sim: ALT-S sends a 100-byte file
// in PACTOR unproto as two whole data frames; ALT-O opens the shell, runs a command, and
// "exit" brings the terminal back with its screen; a signal that ends the program while
// a shell runs ends the shell too.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

class SendAndShellEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(sim.Dir() + "/hundred.txt", std::ios::binary) << Hundred();
    ASSERT_TRUE(tmux.PassBanner());
    ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();
  }
  static std::string Hundred() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "0123456789";
    return text;
  }
  // ALT-O, and the shell's banner.
  void OpenShell() const {
    tmux.SendKeys({"M-o"});
    ASSERT_TRUE(tmux.WaitForText("DOS shell Back to the program with EXIT")) << [&] {
      std::string all;
      for (const std::string& row : tmux.Screen()) all += row + "\n";
      return all;
    }();
  }
  SimProcess sim{std::vector<std::string>{"--connect-delay", "500", "--line-interval", "200"}};
  // The window outlives the program, as a login shell's terminal does.
  TmuxSession tmux{"cd " + ShellQuote(sim.Dir()) + " && " + kTelvara + "; sleep 60",
                   {"TELVARA_COM1=" + sim.LinkPath(), "TELVARA_SPEAKER=none", "SHELL=/bin/sh"}};
};

TEST_F(SendAndShellEndToEnd, AltSSendsAFileInUnprotoAsTwoWholeDataFrames) {
  const std::string text = Hundred();
  tmux.SendKeys({"F7"});
  ASSERT_TRUE(tmux.WaitFor(StatusShows("  UNPRO  "), 20000));
  tmux.SendKeys({"M-s"});
  ASSERT_TRUE(tmux.WaitForText("File name to transmit or RETURN for None:"));
  tmux.SendKeys({"-l", "hundred.txt"});
  tmux.SendKeys({"Enter"});
  const std::string sent =
      Frame("OWON") + Frame(" " + text.substr(0, 79)) + Frame(" " + text.substr(79));
  ASSERT_TRUE(sim.WaitReceived(sent, 20000)) << sim.Received();
  ASSERT_TRUE(tmux.WaitForText("End of reading file: HUNDRED.TXT !", 15000));
  // WORDOUT back on ends the sending.
  ASSERT_TRUE(sim.WaitReceived(sent + Frame("OWOY")));
  EXPECT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& rows) {
    return ColumnOf(rows[18], text.substr(0, 78)) == 2;
  }));
}

// ALT-O runs a command in a shell, and "exit" brings the terminal back as it was, the
// partner's text in the receive pane.
TEST_F(SendAndShellEndToEnd, AltOComesBackToTheScreenAsItWas) {
  sim.Control("connect DL1ABC");
  ASSERT_TRUE(tmux.WaitForText("de DL1ABC KN", 20000));
  const std::vector<std::string> before = tmux.Screen();
  OpenShell();
  tmux.SendKeys({"-l", "echo shell-$((6*7))"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("shell-42"));
  tmux.SendKeys({"-l", "exit"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& rows) {
    return rows[1].find("DOS shell") == std::string::npos &&
           std::equal(rows.begin() + 1, rows.begin() + 24, before.begin() + 1);
  })) << tmux.Screen()[1];
  EXPECT_TRUE(tmux.Running());
}

// Ended by a signal while a shell runs: the shell does not stay behind on the terminal.
TEST_F(SendAndShellEndToEnd, ASignalDuringAShellEndsTheShellToo) {
  OpenShell();
  const std::string pids = sim.Dir() + "/pids";
  tmux.SendKeys({"-l", "echo $$ $PPID > " + pids});
  tmux.SendKeys({"Enter"});
  int shell = 0, telvara = 0;
  ASSERT_TRUE(WaitUntil([&] { return bool(std::ifstream(pids) >> shell >> telvara); }));
  ASSERT_GT(telvara, 0);
  kill(telvara, SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return kill(shell, 0) != 0 && kill(telvara, 0) != 0; }));
}

}  // namespace
