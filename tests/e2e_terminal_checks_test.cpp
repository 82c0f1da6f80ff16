// The built program on a terminal it cannot draw on, or with a speaker setting it
// cannot use: it says what is wrong on standard error before the screen starts, and
// ends with code 1 when there is no screen to be had.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Ending {
  std::string output;
  int status = -1;
};

// The program on a pseudo-terminal of its own, its environment exactly env.
Ending RunOnTerminal(const std::vector<std::string>& env) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> envp;
    std::vector<std::string> copy = env;
    for (std::string& e : copy) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(TELVARA_BINARY), nullptr};
    execve(TELVARA_BINARY, argv, envp.data());
    _exit(127);
  }
  Ending run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[512];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      run.output.append(buf, size_t(n));
    }
    if (waitpid(pid, &run.status, WNOHANG) == pid) break;
  }
  if (run.status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
  }
  close(master);
  return run;
}

struct TerminalCase {
  const char* name;
  std::vector<std::string> env;
  std::vector<std::string> said;
};

class TerminalChecks : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalChecks, SayWhatIsWrongAndEndWithCode1) {
  const Ending run = RunOnTerminal(GetParam().env);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
  size_t at = 0;
  for (const std::string& text : GetParam().said) {
    const size_t found = run.output.find(text, at);
    EXPECT_NE(found, std::string::npos) << "missing in order: " << text << "\n" << run.output;
    if (found != std::string::npos) at = found + text.size();
  }
}

INSTANTIATE_TEST_SUITE_P(
    , TerminalChecks,
    ::testing::Values(
        TerminalCase{"Dumb",
                     {"TERM=dumb", "TELVARA_SPEAKER=none"},
                     {"telvara: TELVARA needs a terminal with cursor addressing; TERM=dumb has "
                      "none"}},
        TerminalCase{"Unset", {"TELVARA_SPEAKER=none"}, {"telvara: TERM is not set"}},
        TerminalCase{"Unknown",
                     {"TERM=no-such-terminal", "TELVARA_SPEAKER=none"},
                     {"telvara: TERM=no-such-terminal is not known to terminfo"}},
        TerminalCase{"UnknownSpeakerFirst",
                     {"TERM=dumb", "TELVARA_SPEAKER=loud"},
                     {"telvara: TELVARA_SPEAKER=loud is not none, alsa or wav:FILE; the "
                      "speaker stays silent",
                      "telvara: TELVARA needs a terminal"}},
        TerminalCase{"UnwritableWav",
                     {"TERM=dumb", "TELVARA_SPEAKER=wav:/no-such-folder/alerts.wav"},
                     {"telvara: TELVARA_SPEAKER: /no-such-folder/alerts.wav: No such file or "
                      "directory; the speaker stays silent",
                      "telvara: TELVARA needs a terminal"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO would hold an open for writing until something reads it, and a WAV file is
// completed by seeking back: the start goes on at once, without the recording.
TEST(TerminalChecksWav, AFifoForTheRecordingIsRefusedWithoutWaiting) {
  char folder[] = "/tmp/telvara-wav-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/alerts.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Ending run = RunOnTerminal({"TERM=dumb", "TELVARA_SPEAKER=wav:" + fifo});
  unlink(fifo.c_str());
  rmdir(folder);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_NE(run.output.find("telvara: TELVARA_SPEAKER: " + fifo +
                            ": not a regular file; the speaker stays silent"),
            std::string::npos)
      << run.output;
}

}  // namespace
