// The end of the program. Every way out meets in one sequence: the exit chain (take
// exitProc, clear it, call it, until it stays clear, so that a handler that reinstates
// its predecessor has that one called next), then the platform's clean-ups, newest
// first and each at most once, then the failure report on stderr, then the exit.
//
// A signal ends the program through the same sequence: a terminating one from ordinary
// code, a fatal one from its handler.
#include "platform/dos/exit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/host/cleanups.h"
#include "platform/host/signals.h"

namespace platform {

ExitProc exitProc = nullptr;
int exitCode = 0;
std::string errorAddr;
int endSignal = 0;

namespace {

inline constexpr int kUncaughtExceptionCode = 1;
// A handler that keeps calling Halt from inside the chain cannot hold the end forever.
inline constexpr int kMaxNestedHalts = 8;

int haltDepth = 0;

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

// An end already running takes no signal's end: it goes on as it was.
void EndForSignal(int sig, const char* name) {
  if (haltDepth > 0) return;
  endSignal = sig;
  End(128 + sig, (std::string("signal ") + name).c_str());
}

void EndForFatalSignal(int sig, const char* name) {
  exitCode = 128 + sig;
  errorAddr = "signal ";  // short texts stay in the string's own buffer: no allocation
  errorAddr += name;
  FinishEnd();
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
  InstallSignalHandlers({EndForSignal, EndForFatalSignal});
  try {
    Halt(main());
  } catch (const std::exception& e) {
    RunError(kUncaughtExceptionCode, e.what());
  } catch (...) {
    RunError(kUncaughtExceptionCode, "unknown exception");
  }
}

}  // namespace platform
