// The end of the program, seen from outside: each case runs in a forked child that
// installs exit handlers and clean-ups writing to a pipe, and then ends in one of the
// ways the program can end. The parent reads the order they ran in, the report on
// stderr and how the child ended.
#include "platform/dos/exit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/dos/dos_env.h"
#include "platform/host/cleanups.h"
#include "platform/pc/machine.h"

namespace {

using platform::ExitProc;

int traceFd = -1;
ExitProc beforeFirst = nullptr, beforeSecond = nullptr;
enum class SecondHandler { kReinstates, kThrows, kHalts, kKeepsChain } second;

void Trace(const std::string& text) {
  [[maybe_unused]] ssize_t n = write(traceFd, text.data(), text.size());
}

void FirstHandler() {
  platform::exitProc = beforeFirst;
  Trace("first(" + std::to_string(platform::exitCode) + "," + platform::errorAddr + ") ");
}

void SecondHandlerProc() {
  Trace("second ");
  if (second != SecondHandler::kKeepsChain) platform::exitProc = beforeSecond;
  if (second == SecondHandler::kThrows) throw std::runtime_error("handler broke");
  if (second == SecondHandler::kHalts) platform::Halt(7);
}

void CleanupTerminal() {
  Trace("terminal ");
}
void CleanupTty() {
  Trace("tty ");
}

void InstallAll(SecondHandler kind) {
  platform::UseHostClock();
  platform::exitProc = nullptr;
  second = kind;
  platform::AddPlatformCleanup(CleanupTerminal);
  platform::AddPlatformCleanup(CleanupTty);
  platform::AddPlatformCleanup(CleanupTerminal);  // registered once only
  beforeFirst = platform::exitProc;
  platform::exitProc = FirstHandler;
  beforeSecond = platform::exitProc;
  platform::exitProc = SecondHandlerProc;
}

struct Ending {
  std::string trace;
  std::string report;  // stderr
  int status = 0;      // as waitpid gives it
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  return text;
}

// Runs body in a child; afterReady, when given, is called with the child's pid once
// the child has traced "ready ".
template <typename Body>
Ending RunChildThen(Body body, const std::function<void(pid_t)>& afterReady) {
  int trace[2], report[2];
  EXPECT_EQ(pipe(trace), 0);
  EXPECT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    close(trace[0]);
    close(report[0]);
    dup2(report[1], STDERR_FILENO);
    traceFd = trace[1];
    body();
    _exit(99);  // the body must end through the platform
  }
  close(trace[1]);
  close(report[1]);
  Ending ending;
  if (afterReady) {
    char ready[6];
    EXPECT_EQ(read(trace[0], ready, sizeof ready), ssize_t(sizeof ready));
    afterReady(pid);
  }
  ending.trace = ReadAll(trace[0]);
  ending.report = ReadAll(report[0]);
  waitpid(pid, &ending.status, 0);
  close(trace[0]);
  close(report[0]);
  return ending;
}

// As RunChildThen; signalAfterReady, when non-zero, is sent once the child is ready.
template <typename Body>
Ending RunChild(Body body, int signalAfterReady = 0) {
  if (!signalAfterReady) return RunChildThen(body, nullptr);
  return RunChildThen(body, [&](pid_t pid) { kill(pid, signalAfterReady); });
}

struct HaltCase {
  const char* name;
  SecondHandler kind;
  std::string trace;
  int exitCode;
  std::string report;
};

class HaltTest : public ::testing::TestWithParam<HaltCase> {};

TEST_P(HaltTest, RunsTheChainThenTheCleanUpsNewestFirst) {
  const HaltCase& c = GetParam();
  const Ending e = RunChild([&] {
    InstallAll(c.kind);
    platform::Halt(3);
  });
  EXPECT_EQ(e.trace, c.trace);
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), c.exitCode);
  EXPECT_EQ(e.report, c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HaltTest,
    ::testing::Values(
        HaltCase{"Reinstating", SecondHandler::kReinstates, "second first(3,) tty terminal ", 3,
                 ""},
        // A handler that does not reinstate its predecessor ends the chain.
        HaltCase{"NotReinstating", SecondHandler::kKeepsChain, "second tty terminal ", 3, ""},
        // A failing handler becomes the reported failure; the chain goes on.
        HaltCase{"Throwing", SecondHandler::kThrows, "second first(3,handler broke) tty terminal ",
                 3, "TELVARA stopped: handler broke\n"},
        HaltCase{"HaltingAgain", SecondHandler::kHalts, "second first(7,) tty terminal ", 7, ""}),
    [](const auto& info) { return std::string(info.param.name); });

int mainResult = 0;
int ReturningMain() {
  InstallAll(SecondHandler::kReinstates);
  return mainResult;
}
int ThrowingMain() {
  InstallAll(SecondHandler::kReinstates);
  throw std::runtime_error("disk on fire");
}
int WaitingMain() {
  InstallAll(SecondHandler::kReinstates);
  Trace("ready ");
  for (;;) platform::Pump(-1);
}
// A file size limit (ulimit -f) is a write error the program reports, not its death.
int WritingPastTheSizeLimitMain() {
  InstallAll(SecondHandler::kReinstates);
  char name[] = "/tmp/telvara-fsize-XXXXXX";
  const int fd = mkstemp(name);
  unlink(name);
  const rlimit small{4, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &small);
  const ssize_t first = write(fd, "abcdef", 6);
  const ssize_t second = write(fd, "ef", 2);
  Trace("wrote " + std::to_string(first) + (second < 0 && errno == EFBIG ? " EFBIG " : " ? "));
  return 0;
}
// A shell as the child program, as ALT-O starts one: it traces "ready " once it runs,
// while the program waits for it, and then waits itself.
int ShellChildMain() {
  InstallAll(SecondHandler::kReinstates);
  const std::string ready = "printf 'ready ' >>/dev/fd/" + std::to_string(traceFd);
  const platform::ExecResult child = platform::Exec("/bin/sh", "/c " + ready + "; exec sleep 30");
  Trace("child " + std::to_string(child.exitCode) + " ");
  return 0;
}
int CrashingMain() {
  InstallAll(SecondHandler::kReinstates);
  raise(SIGSEGV);
  return 0;
}

TEST(RunProgramTest, AReturnFromMainIsANormalEnd) {
  mainResult = 4;
  const Ending e = RunChild([] { platform::RunProgram(ReturningMain); });
  EXPECT_EQ(e.trace, "second first(4,) tty terminal ");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 4);
  EXPECT_EQ(e.report, "");
}

TEST(RunProgramTest, AnUncaughtExceptionIsARunTimeFailure) {
  const Ending e = RunChild([] { platform::RunProgram(ThrowingMain); });
  EXPECT_EQ(e.trace, "second first(1,disk on fire) tty terminal ");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 1);
  EXPECT_EQ(e.report, "TELVARA stopped: disk on fire\n");
}

TEST(RunProgramTest, SigtermEndsTheWaitAndRunsTheFailureEnd) {
  const Ending e = RunChild([] { platform::RunProgram(WaitingMain); }, SIGTERM);
  EXPECT_EQ(e.trace, "second first(143,signal SIGTERM) tty terminal ");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 128 + SIGTERM);
  EXPECT_EQ(e.report, "TELVARA stopped: signal SIGTERM\n");
}

// SIGINT sent by another process ends the program while a child runs, as SIGTERM does;
// the child is hung up with it.
TEST(RunProgramTest, SigintEndsTheProgramWhileAChildRuns) {
  const Ending e = RunChild([] { platform::RunProgram(ShellChildMain); }, SIGINT);
  EXPECT_EQ(e.trace, "second first(130,signal SIGINT) tty terminal ");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 128 + SIGINT);
  EXPECT_EQ(e.report, "TELVARA stopped: signal SIGINT\n");
}

// Ctrl-C typed at the terminal the child shares is the child's: it ends the child, and
// the program goes on.
TEST(RunProgramTest, CtrlCAtTheTerminalEndsOnlyTheChild) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const Ending e = RunChildThen(
      [&] {
        setsid();  // the pseudo-terminal becomes the controlling terminal
        const int fd = open(slave.c_str(), O_RDWR);
        if (fd < 0) _exit(98);
        platform::RunProgram(ShellChildMain);
      },
      [&](pid_t) { EXPECT_EQ(write(master, "\x03", 1), 1); });
  close(master);
  EXPECT_EQ(e.trace, "child 130 second first(0,) tty terminal ");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 0);
}

TEST(RunProgramTest, AWritePastTheFileSizeLimitFailsAndTheProgramGoesOn) {
  const Ending e = RunChild([] { platform::RunProgram(WritingPastTheSizeLimitMain); });
  EXPECT_EQ(e.trace, "wrote 4 EFBIG second first(0,) tty terminal ");
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 0);
}

TEST(RunProgramTest, AFatalSignalCleansUpAndDiesOfTheSignal) {
  const Ending e = RunChild([] { platform::RunProgram(CrashingMain); });
  EXPECT_EQ(e.trace, "second first(139,signal SIGSEGV) tty terminal ");
  ASSERT_TRUE(WIFSIGNALED(e.status));
  EXPECT_EQ(WTERMSIG(e.status), SIGSEGV);
  EXPECT_EQ(e.report, "TELVARA stopped: signal SIGSEGV\n");
}

}  // namespace
