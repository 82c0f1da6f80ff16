// Child programs by fork and exec. The child reports a failed exec through a pipe that
// closes by itself when exec succeeds, so the parent tells "could not start" from "ran
// and failed". While it waits, the parent leaves SIGINT and SIGQUIT typed at the
// terminal to the child, as system() does: the child shares the terminal, and a Ctrl-C
// typed to it must not end the program. Sent by another process, they still end it.
// A program that ends while its child runs (a signal, a hangup) hangs the child up as
// the terminal would: it must not stay behind, reading the operator's keys.
#include "platform/dos/dos_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/host/cleanups.h"
#include "platform/host/signals.h"
#include "platform/host/sys_call.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

extern char** environ;

namespace platform {
namespace {

inline constexpr int kChildPollMs = 10;
inline constexpr std::string_view kComSpec = "ComSpec";

ChildHook beforeChild = nullptr;
ChildHook afterChild = nullptr;
// Read by the clean-up, which may run in a fatal signal's handler.
volatile sig_atomic_t runningChild = 0;

void HangUpRunningChild() {
  if (runningChild <= 0) return;
  kill(pid_t(runningChild), SIGHUP);
  kill(pid_t(runningChild), SIGCONT);  // a stopped child takes the hangup too
}

void WatchChild(pid_t pid) {
  static bool cleanupAdded = false;
  if (!cleanupAdded) AddPlatformCleanup(HangUpRunningChild);
  cleanupAdded = true;
  runningChild = pid;
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::vector<std::string> ChildArguments(std::string_view path, std::string_view text) {
  std::vector<std::string> args{std::string(path)};
  text = SkipBlanks(text);
  if (text.empty()) return args;
  const bool command = text.size() >= 2 && text[0] == '/' && (text[1] == 'c' || text[1] == 'C') &&
                       (text.size() == 2 || text[2] == ' ');
  if (command) {
    args.push_back("-c");
    text = SkipBlanks(text.substr(2));
  }
  args.push_back(std::string(text));
  return args;
}

int ExecFailureCode(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case ENOEXEC:
      return kBadFormat;
    case ENOMEM:
    case E2BIG:
      return kNotEnoughMemory;
    default:
      return kAccessDenied;
  }
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void RunChild(char* const argv[], int errorFd) {
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // execvp would run a file that is not a program as a shell script.
  std::strchr(argv[0], '/') ? execv(argv[0], argv) : execvp(argv[0], argv);
  const int err = errno;
  [[maybe_unused]] ssize_t n = write(errorFd, &err, sizeof err);
  _exit(127);
}

// Forks and runs the child; the result once it has ended.
ExecResult StartAndWait(char* const argv[]) {
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return {kTooManyOpenFiles, 0};
  const pid_t pid = fork();
  if (pid == 0) RunChild(argv, errorPipe[1]);
  close(errorPipe[1]);
  ExecResult result;
  if (pid < 0) {
    result.dosError = kNotEnoughMemory;
  } else {
    int childErrno = 0;
    const ssize_t n =
        RetryOnInterrupt([&] { return read(errorPipe[0], &childErrno, sizeof childErrno); });
    if (n == ssize_t(sizeof childErrno)) {
      result.dosError = ExecFailureCode(childErrno);
      RetryOnInterrupt([&] { return waitpid(pid, nullptr, 0); });
    } else {
      WatchChild(pid);
      result.exitCode = *WaitForChild(pid);
      runningChild = 0;
    }
  }
  close(errorPipe[0]);
  return result;
}

}  // namespace

std::string ProgramPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string GetEnv(std::string_view name) {
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string_view::npos && SameButCase(text.substr(0, equals), name)) {
      return std::string(text.substr(equals + 1));
    }
  }
  if (!SameButCase(name, kComSpec)) return {};
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

// The limit is kept in host time: a child runs in host time also under the tests'
// virtual clock.
std::optional<int> WaitForChild(int pid, int limitMs) {
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return 0;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsedMs =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (limitMs >= 0 && elapsedMs >= limitMs) return std::nullopt;
    // The child runs in real time: under the virtual clock each step is also waited for
    // on the host, or the machine's time would race ahead while the child starts.
    if (VirtualClockInUse()) usleep(kChildPollMs * 1000);
    Pump(kChildPollMs);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}

ExecResult Exec(std::string_view path, std::string_view argumentText) {
  if (path.empty()) return {kFileNotFound, 0};
  std::vector<std::string> args = ChildArguments(path, argumentText);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  if (beforeChild) beforeChild();
  LeaveTerminalKeysToChild();
  const ExecResult result = StartAndWait(argv.data());
  TakeTerminalKeysBack();
  if (afterChild) afterChild();
  NoteProgramActive();
  return result;
}

void SetChildHooks(ChildHook before, ChildHook after) {
  beforeChild = before;
  afterChild = after;
}

}  // namespace platform
