// Program end as Turbo Pascal's run-time library has it: an exit handler chain
// (exitProc, each handler reinstating the one it replaced), the exit code, and the
// failure address that tells a run-time failure from a normal end. The chain runs on
// normal end, on an uncaught exception and on fatal or terminating signals (the host's,
// host/signals.h); then the host's clean-up (host/cleanups.h: terminal, tty devices,
// speaker) runs, and for a failure the report goes to stderr once the terminal is back.
#pragma once

#include <string>

namespace platform {

using ExitProc = void (*)();

extern ExitProc exitProc;
extern int exitCode;
// Set for a run-time failure (the failure's description); empty on a normal end.
extern std::string errorAddr;
// The terminating signal (SIGTERM, SIGHUP, ...) that ends the program; 0 otherwise.
// Such an end is reported as a failure, but the program is whole and may still talk.
extern int endSignal;

// Ends the program: runs the exit chain and the platform's clean-up, then exits.
[[noreturn]] void Halt(int code);
// Ends the program for a run-time failure described by what.
[[noreturn]] void RunError(int code, const std::string& what);

// Runs main with the exit chain armed: signals, uncaught exceptions and a return all
// end through Halt or RunError.
int RunProgram(int (*main)());

}  // namespace platform
