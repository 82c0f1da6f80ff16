// A file on the air and a shell in between, in tmux against pk232sim: ALT-S sends a
// 100-byte file in PACTOR unproto as two whole data frames, then ALT-O opens the shell,
// runs a command, and "exit" brings the terminal back with its screen; a signal that
// ends the program while a shell runs ends the shell too.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>

#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

TEST(SendAndShellEndToEnd, AltSSendsAFileInUnprotoAndAltOComesBackToTheScreen) {
  SimProcess sim;
  std::string text;
  for (int i = 0; i < 10; ++i) text += "0123456789";
  std::ofstream(sim.Dir() + "/hundred.txt", std::ios::binary) << text;
  // The window outlives the program, as a login shell's terminal does.
  TmuxSession tmux("cd " + ShellQuote(sim.Dir()) + " && " + kTelvara + "; sleep 60",
                   {"TELVARA_COM1=" + sim.LinkPath(), "TELVARA_SPEAKER=none", "SHELL=/bin/sh"});
  ASSERT_TRUE(tmux.PassBanner());
  ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();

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
  // WORDOUT back on ends the sending; keys typed before it go with the message.
  ASSERT_TRUE(sim.WaitReceived(sent + Frame("OWOY")));
  const std::vector<std::string> before = tmux.Screen();
  EXPECT_EQ(ColumnOf(before[18], text.substr(0, 78)), 2);

  tmux.SendKeys({"M-o"});
  ASSERT_TRUE(tmux.WaitForText("DOS shell Back to the program with EXIT")) << [&] {
    std::string all;
    for (const std::string& row : tmux.Screen()) all += row + "\n";
    return all;
  }();
  tmux.SendKeys({"-l", "echo shell-$((6*7))"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("shell-42"));
  tmux.SendKeys({"-l", "exit"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor([&](const std::vector<std::string>& rows) {
    return ColumnOf(rows[18], text.substr(0, 78)) == 2 &&
           rows[1].find("DOS shell") == std::string::npos && StatusShows("  UNPRO  ")(rows);
  })) << tmux.Screen()[0];
  const std::vector<std::string> after = tmux.Screen();
  for (int row = 1; row < 24; ++row) EXPECT_EQ(after[row], before[row]) << "row " << row + 1;
  EXPECT_TRUE(tmux.Running());

  // Ended by a signal while a shell runs: the shell does not stay behind on the terminal.
  tmux.SendKeys({"M-o"});
  ASSERT_TRUE(tmux.WaitForText("DOS shell Back to the program with EXIT"));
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
