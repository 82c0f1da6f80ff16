// The end of the program. Every way out meets in one sequence: the exit chain (take
// exitProc, clear it, call it, until it stays clear, so that a handler that reinstates
// its predecessor has that one called next), then the platform's clean-ups, newest
// first and each at most once, then the failure report on stderr, then the exit.
//
// Terminating signals (SIGTERM, SIGHUP, SIGQUIT, SIGINT) only note their arrival and
// wake the machine's wait through a pipe; Pump's CheckSignals then ends the program from
// ordinary code. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGABRT) run the
// same sequence from the handler, on an alternate stack, as a best effort, and then die
// of the signal with its default action.
#include "platform/dos/exit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/pc/machine.h"

namespace platform {

ExitProc exitProc = nullptr;
int exitCode = 0;
std::string errorAddr;
int endSignal = 0;

namespace {

inline constexpr int kUncaughtExceptionCode = 1;
// A handler that keeps calling Halt from inside the chain cannot hold the end forever.
inline constexpr int kMaxNestedHalts = 8;

std::vector<Cleanup> cleanups;
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t fatalDepth = 0;
int haltDepth = 0;

struct SignalName {
  int number;
  const char* name;
};
constexpr SignalName kTerminatingSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}, {SIGINT, "SIGINT"}};
constexpr SignalName kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};

const char* NameOf(int sig) {
  for (const SignalName& s : kTerminatingSignals) {
    if (s.number == sig) return s.name;
  }
  for (const SignalName& s : kFatalSignals) {
    if (s.number == sig) return s.name;
  }
  return "signal";
}

// The first failure is the one reported; later ones (a handler failing) keep it.
void NoteFailure(int code, const char* what) {
  if (errorAddr.empty()) errorAddr = (what && *what) ? what : "run-time failure";
  if (exitCode == 0) exitCode = code ? code : kUncaughtExceptionCode;
}

void RunExitChain() {
  while (exitProc) {
    const ExitProc handler = exitProc;
    exitProc = nullptr;
    try {
      handler();
    } catch (const std::exception& e) {
      NoteFailure(kUncaughtExceptionCode, e.what());
    } catch (...) {
      NoteFailure(kUncaughtExceptionCode, "unknown exception");
    }
  }
}

void RunPlatformCleanups() {
  while (!cleanups.empty()) {
    const Cleanup cleanup = cleanups.back();
    cleanups.pop_back();
    try {
      cleanup();
    } catch (...) {
      // The terminal and the devices come first; a failing clean-up must not stop them.
    }
  }
}

// write(2) only: this also runs in a fatal signal's handler.
void ReportFailure() {
  if (errorAddr.empty()) return;
  char line[256];
  const int n = std::snprintf(line, sizeof line, "TELVARA stopped: %s\n", errorAddr.c_str());
  if (n > 0) {
    [[maybe_unused]] ssize_t written =
        write(STDERR_FILENO, line, std::min<size_t>(n, sizeof line - 1));
  }
}

void FinishEnd() {
  RunExitChain();
  RunPlatformCleanups();
  ReportFailure();
}

[[noreturn]] void EndNow() {
  FinishEnd();
  std::fflush(nullptr);
  _exit(exitCode);
}

// A signal that lands between the machine's last look at pendingSignal and its wait
// would otherwise leave that wait blocked: the handler also writes to a pipe the machine
// waits on.
struct SignalWake : EventSource {
  int fds[2] = {-1, -1};
  int PollFd() const override { return fds[0]; }
  void Service(short) override {
    char drained[64];
    while (read(fds[0], drained, sizeof drained) > 0) {
    }
  }
};
SignalWake signalWake;

void OnTerminatingSignal(int sig) {
  pendingSignal = sig;
  if (signalWake.fds[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(signalWake.fds[1], "", 1);
    errno = saved;
  }
}

void OnFatalSignal(int sig) {
  const bool first = fatalDepth == 0;
  fatalDepth = 1;
  if (first) {
    exitCode = 128 + sig;
    errorAddr = "signal ";  // short texts stay in the string's own buffer: no allocation
    errorAddr += NameOf(sig);
    FinishEnd();
  }
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Called again from inside the chain (a handler halting or failing), the end goes on
// where it stands: the chain keeps its place, and a failure already noted stays the one
// reported.
[[noreturn]] void End(int code, const char* failure) {
  if (haltDepth++ == 0) {
    exitCode = code;
    errorAddr.clear();
  } else if (!failure && errorAddr.empty()) {
    exitCode = code;
  }
  if (failure) NoteFailure(code, failure);
  if (haltDepth > kMaxNestedHalts) exitProc = nullptr;
  EndNow();
}

void InstallSignalHandlers() {
  if (signalWake.fds[0] < 0 && pipe2(signalWake.fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    AddEventSource(&signalWake);
  }
  static char alternateStack[256 * 1024];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnTerminatingSignal;
  action.sa_flags = 0;  // no SA_RESTART: the machine's wait must end at once
  for (const SignalName& s : kTerminatingSignals) sigaction(s.number, &action, nullptr);

  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK;  // a stack overflow still gets its clean-up
  for (const SignalName& s : kFatalSignals) sigaction(s.number, &action, nullptr);

  // A printer or child pipe whose reader is gone gives a write error, not a silent death;
  // so does a file that reaches the size limit (ulimit -f), whose command reports it.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

[[noreturn]] void Halt(int code) {
  End(code, nullptr);
}

[[noreturn]] void RunError(int code, const std::string& what) {
  End(code, what.c_str());
}

int RunProgram(int (*main)()) {
  errorAddr.reserve(64);
  InstallSignalHandlers();
  try {
    Halt(main());
  } catch (const std::exception& e) {
    RunError(kUncaughtExceptionCode, e.what());
  } catch (...) {
    RunError(kUncaughtExceptionCode, "unknown exception");
  }
}

void AddPlatformCleanup(Cleanup cleanup) {
  if (std::find(cleanups.begin(), cleanups.end(), cleanup) == cleanups.end()) {
    cleanups.push_back(cleanup);
  }
}

void CheckSignals() {
  const int sig = pendingSignal;
  if (sig == 0 || haltDepth > 0 || fatalDepth > 0) return;
  pendingSignal = 0;
  endSignal = sig;
  RunError(128 + sig, std::string("signal ") + NameOf(sig));
}

}  // namespace platform
