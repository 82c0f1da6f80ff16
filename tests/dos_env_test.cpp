// The environment and child programs: how "ComSpec" is found on Linux, and what a child
// started with "/c TEXT" does, observed through the files it writes.
#include "platform/dos/dos_env.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "fake_machine.h"
#include "platform/pc/machine.h"
#include "scoped_env.h"

namespace {

class DosEnvTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    char name[] = "/tmp/telvara-env-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    out = name;
  }
  void TearDown() override {
    unlink(out.c_str());
    platform::SetChildHooks(nullptr, nullptr);
    FakeMachineTest::TearDown();
  }
  std::string Output() {
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string out;
};

TEST_F(DosEnvTest, NamesAreComparedWithoutCase) {
  ScopedEnv probe("TelvaraProbe", "value");
  EXPECT_EQ(platform::GetEnv("TELVARAPROBE"), "value");
  EXPECT_EQ(platform::GetEnv("telvaraprobe"), "value");
  EXPECT_EQ(platform::GetEnv("TELVARAPROBE2"), "");
}

TEST_F(DosEnvTest, ComSpecFallsBackToShellAndThenBinSh) {
  const struct {
    std::optional<std::string> comspec, shell;
    std::string found;
  } cases[] = {
      {"/bin/dash", "/bin/bash", "/bin/dash"},
      {std::nullopt, "/bin/bash", "/bin/bash"},
      {std::nullopt, std::nullopt, "/bin/sh"},
      {std::nullopt, "", "/bin/sh"},
  };
  for (const auto& c : cases) {
    ScopedEnv comspec("COMSPEC", c.comspec);
    ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(platform::GetEnv("ComSpec"), c.found);
  }
}

TEST_F(DosEnvTest, SlashCRunsTheWholeTextThroughTheShell) {
  const struct {
    std::string text;
    std::string output;
    int exitCode;
  } cases[] = {
      {"/c echo hi > " + out, "hi\n", 0},
      {"/C printf '%s|%s' 'a b' c > " + out, "a b|c", 0},
      {"/c   echo spaced >" + out + "; exit 3", "spaced\n", 3},
  };
  for (const auto& c : cases) {
    const platform::ExecResult r = platform::Exec("/bin/sh", c.text);
    EXPECT_EQ(r.dosError, 0) << c.text;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.text;
    EXPECT_EQ(Output(), c.output) << c.text;
  }
}

TEST_F(DosEnvTest, AProgramThatCannotStartGivesDosError) {
  EXPECT_EQ(platform::Exec("/nonexistent/telvara-shell", "").dosError, platform::kFileNotFound);
  EXPECT_EQ(platform::Exec(out, "").dosError, platform::kAccessDenied);  // not executable
  EXPECT_EQ(platform::Exec("", "").dosError, platform::kFileNotFound);
}

// The program lets a file that reaches the size limit fail its write; a child gets the
// limit's default, as from any shell.
TEST_F(DosEnvTest, AChildDoesNotInheritTheIgnoredFileSizeSignal) {
  signal(SIGXFSZ, SIG_IGN);
  platform::Exec("/bin/sh", "/c grep SigIgn /proc/$$/status > " + out);
  const std::string line = Output();
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u);
}

std::string hookFile;
void AppendMark(const char* mark) {
  std::ofstream(hookFile, std::ios::app) << mark;
}
void BeforeChild() {
  AppendMark("before\n");
}
void AfterChild() {
  AppendMark("after\n");
}

TEST_F(DosEnvTest, TheTerminalIsHandedOverAroundTheChild) {
  hookFile = out;
  platform::SetChildHooks(BeforeChild, AfterChild);
  platform::Exec("/bin/sh", "/c echo child >> " + out);
  EXPECT_EQ(Output(), "before\nchild\nafter\n");
}

// Stands for the serial line: an event due while the child runs.
struct DueSource : platform::EventSource {
  uint64_t dueMs = 0;
  int serviced = 0;
  std::optional<uint64_t> DueMs() const override {
    return serviced ? std::nullopt : std::optional<uint64_t>(dueMs);
  }
  void Service(short) override { ++serviced; }
};

TEST_F(DosEnvTest, EventsKeepFlowingWhileTheChildRuns) {
  DueSource source;
  source.dueMs = platform::NowMs() + 5;
  platform::AddEventSource(&source);
  platform::Exec("/bin/sh", "/c sleep 0.05");
  platform::RemoveEventSource(&source);
  EXPECT_EQ(source.serviced, 1);
}

}  // namespace
