#include "platform/host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/pc/machine.h"

namespace platform {
namespace {

SignalEnds ends{};
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t fatalDepth = 0;

struct SignalName {
  int number;
  const char* name;
};
constexpr SignalName kTerminatingSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}, {SIGINT, "SIGINT"}};
constexpr int kTerminalKeySignals[] = {SIGINT, SIGQUIT};
constexpr SignalName kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};
// The actions in force before a child took the terminal's keys.
struct sigaction beforeChild[std::size(kTerminalKeySignals)];

const char* NameOf(int sig) {
  for (const SignalName& s : kTerminatingSignals) {
    if (s.number == sig) return s.name;
  }
  for (const SignalName& s : kFatalSignals) {
    if (s.number == sig) return s.name;
  }
  return "signal";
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

// The kernel sends the terminal's signals itself (SI_KERNEL); kill(2) and sigqueue(3)
// give the sender's code.
void OnSignalWhileChildRuns(int sig, siginfo_t* info, void*) {
  if (info->si_code != SI_KERNEL) OnTerminatingSignal(sig);
}

void OnFatalSignal(int sig) {
  const bool first = fatalDepth == 0;
  fatalDepth = 1;
  if (first && ends.fatal) ends.fatal(sig, NameOf(sig));
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace

void InstallSignalHandlers(const SignalEnds& signalEnds) {
  ends = signalEnds;
  SetSignalCheck(CheckSignals);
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

void LeaveTerminalKeysToChild() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_sigaction = OnSignalWhileChildRuns;
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART, as for the other terminating signals
  for (size_t i = 0; i < std::size(kTerminalKeySignals); ++i) {
    sigaction(kTerminalKeySignals[i], &action, &beforeChild[i]);
  }
}

void TakeTerminalKeysBack() {
  for (size_t i = 0; i < std::size(kTerminalKeySignals); ++i) {
    sigaction(kTerminalKeySignals[i], &beforeChild[i], nullptr);
  }
}

void CheckSignals() {
  const int sig = pendingSignal;
  if (sig == 0 || fatalDepth > 0 || !ends.terminating) return;
  pendingSignal = 0;
  ends.terminating(sig, NameOf(sig));
  pendingSignal = sig;  // an end already runs; the signal changes nothing in it
}

}  // namespace platform
