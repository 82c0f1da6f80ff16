// The terminal's size as the operator meets it: a terminal of 80 x 24 (most windows'
// default) asked to grow by the row the screen lacks and told how where it does not, and
// a larger one showing the screen in its middle.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

// What the program writes to a pseudo-terminal of the size given, up to the first text
// it draws (the notice or the screen), or 15 s.
std::string FirstOutput(unsigned short rows, unsigned short columns) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("telvara-size-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    execl(kTelvara.c_str(), kTelvara.c_str(), "-d", "/dev/telvara-no-such-device", "--speaker",
          "none", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  char chunk[4096];
  pollfd watch{master, POLLIN, 0};
  while (std::chrono::steady_clock::now() < end && out.find("TELVARA") == std::string::npos) {
    if (poll(&watch, 1, 100) <= 0) continue;
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    out.append(chunk, size_t(n));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  std::filesystem::remove_all(folder);
  return out;
}

TEST(TerminalSizeEndToEnd, A24RowTerminalIsAskedOnceToGrowByARowAndA25RowOneIsNot) {
  const std::string small = FirstOutput(24, 80);
  EXPECT_NE(small.find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_EQ(small.find("\x1b[8;"), small.rfind("\x1b[8;"));
  const std::string fits = FirstOutput(25, 80);
  EXPECT_NE(fits.find("TELVARA"), std::string::npos) << fits;
  EXPECT_EQ(fits.find("needs a terminal"), std::string::npos);
  EXPECT_EQ(fits.find("\x1b[8;"), std::string::npos);
}

// The program on a terminal of the size given, in a station folder of its own.
class SizedProgram {
 public:
  SizedProgram(int columns, int rows)
      : folder_(std::filesystem::temp_directory_path() /
                ("telvara-size-" + std::to_string(getpid()) + "-" + std::to_string(columns))),
        made_(std::filesystem::create_directories(folder_)),
        tmux_("cd " + ShellQuote(folder_) + " && " + kTelvara +
                  " -d /dev/telvara-no-such-device --speaker none",
              {}, columns, rows) {}
  ~SizedProgram() { std::filesystem::remove_all(folder_); }
  TmuxSession& Tmux() { return tmux_; }

 private:
  std::filesystem::path folder_;
  bool made_;
  TmuxSession tmux_;
};

// A captured row without its padding (which counts bytes, not glyphs).
std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

// tmux keeps its window's size: the notice says what to do.
TEST(TerminalSizeEndToEnd, WhereTheTerminalDoesNotGrowTheNoticeSaysHow) {
  SizedProgram program(80, 24);
  EXPECT_TRUE(program.Tmux().WaitFor([](const std::vector<std::string>& rows) {
    const std::string all = Joined(rows);
    return all.find("needs a terminal of at least 80 x 25 (this one is 80 x 24)") !=
               std::string::npos &&
           all.find("make the window one row taller") != std::string::npos;
  })) << Joined(program.Tmux().Screen());
}

// Every row of the screen as an 80 x 25 terminal shows it, 2 rows down and 10 columns
// in, on a terminal of 100 x 30, and nothing around it.
TEST(TerminalSizeEndToEnd, ALargerTerminalShowsTheScreenInItsMiddle) {
  SizedProgram fitting(80, 25), larger(100, 30);
  const auto settled = [](const std::vector<std::string>& rows) {
    return Joined(rows).find("ERROR: COM1 not installed !") != std::string::npos &&
           Joined(rows).find("Your choice :") != std::string::npos;
  };
  ASSERT_TRUE(fitting.Tmux().WaitFor(settled)) << Joined(fitting.Tmux().Screen());
  ASSERT_TRUE(larger.Tmux().WaitFor(settled)) << Joined(larger.Tmux().Screen());
  const std::vector<std::string> screen = fitting.Tmux().Screen();
  const std::vector<std::string> shown = larger.Tmux().Screen();
  ASSERT_EQ(shown.size(), 30u);
  for (size_t row = 0; row < 30; ++row) {
    SCOPED_TRACE(row);
    const bool inside = row >= 2 && row < 27;
    const std::string expected = inside ? Trimmed(screen[row - 2]) : "";
    EXPECT_EQ(Trimmed(shown[row]), expected.empty() ? "" : std::string(10, ' ') + expected);
  }
}

}  // namespace
