// A file on the air and a shell in between, in tmux against pk232sim: ALT-S sends a
// 100-byte file in PACTOR unproto as two whole data frames, then ALT-O opens the shell,
// runs a command, and "exit" brings the terminal back with its screen; a signal that
// ends the program while a shell runs ends the shell too.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

// What the stand-in's transcript says went on the air, as its quoted pieces.
std::string AiredText(const std::string& dir) {
  std::ifstream in(dir + "/transcript.txt");
  std::string aired;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("on the air \"");
    const size_t end = line.rfind('"');
    if (at != std::string::npos && end > at + 12) aired += line.substr(at + 12, end - at - 12);
  }
  return aired;
}

// Waits until the screen has stayed the same for a second.
bool ScreenSettles(const TmuxSession& tmux) {
  std::vector<std::string> last;
  auto since = std::chrono::steady_clock::now();
  return tmux.WaitFor([&](const std::vector<std::string>& rows) {
    if (rows != last) {
      last = rows;
      since = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - since >= std::chrono::seconds(1);
  });
}

TEST(SendAndShellEndToEnd, AltSSendsAFileInUnprotoAndAltOComesBackToTheScreen) {
  SimProcess sim;
  std::string text;
  for (int i = 0; i < 10; ++i) text += "0123456789";
  std::ofstream(sim.Dir() + "/hundred.txt", std::ios::binary) << text;
  // The window outlives the program, as a login shell's terminal does.
  TmuxSession tmux("cd " + ShellQuote(sim.Dir()) + " && " + kTelvara + "; sleep 60",
                   {"TELVARA_COM1=" + sim.LinkPath(), "TELVARA_SPEAKER=none", "SHELL=/bin/sh"});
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
  // The controller airs the text at the mode's rate and echoes it in the command pane:
  // the screen to come back to is the one with all of it shown.
  ASSERT_TRUE(tmux.WaitFor(
      [&](const std::vector<std::string>&) {
        return AiredText(sim.Dir()).find(text) != std::string::npos;
      },
      60000));
  ASSERT_TRUE(ScreenSettles(tmux));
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
  for (int i = 0; i < 100 && !(std::ifstream(pids) >> shell >> telvara); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(telvara, 0);
  kill(telvara, SIGTERM);
  bool shellGone = false;
  for (int i = 0; i < 100 && !shellGone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shellGone = kill(shell, 0) != 0 && kill(telvara, 0) != 0;
  }
  EXPECT_TRUE(shellGone);
}

}  // namespace
