// POSIX signals. Terminating signals (SIGTERM, SIGHUP, SIGQUIT, SIGINT) only note their
// arrival and wake the machine's wait through a pipe; CheckSignals, which the machine
// runs at every Pump through its signal hook, then ends the program from ordinary code.
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGABRT) end it from the handler, on an
// alternate stack, as a best effort, and then die of the signal with its default action.
#pragma once

namespace platform {

// How the program ends for a signal; name is the signal's, as "SIGTERM".
struct SignalEnds {
  // From ordinary code; returns only while an end already runs (the signal then waits).
  void (*terminating)(int sig, const char* name);
  // From the fatal signal's handler, once.
  void (*fatal)(int sig, const char* name);
};
void InstallSignalHandlers(const SignalEnds& ends);

// Ends the program for a terminating signal that arrived.
void CheckSignals();

// While a child program shares the terminal, SIGINT and SIGQUIT that the terminal's
// keys raise (Ctrl-C, Ctrl-\) are the child's and leave the program alone; sent by a
// process (kill), they still end it as SIGTERM does. Around the child's run.
void LeaveTerminalKeysToChild();
void TakeTerminalKeysBack();

}  // namespace platform
