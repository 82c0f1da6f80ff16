// The MS-DOS environment and the program-execution service (function 4Bh) on Linux.
// "ComSpec" names the command interpreter: where it is unset, as it usually is on Linux,
// SHELL stands in, and then /bin/sh. The argument text of a child is what MS-DOS calls
// the command tail; "/c TEXT" becomes the POSIX shell's -c TEXT, TEXT passed whole as
// one argument for the shell to take apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_errors.h"

namespace platform {

// The value of an environment variable, its name compared without regard to case;
// empty when it is not set. The value is not cut: a caller storing it in a text cuts it.
std::string GetEnv(std::string_view name);

// The program's own path, as MS-DOS gives it in ParamStr(0); empty when unknown.
std::string ProgramPath();

struct ExecResult {
  int dosError = 0;  // 0 started; kFileNotFound, kAccessDenied, kNotEnoughMemory, kBadFormat
  int exitCode = 0;  // the child's exit code; 128 + signal when a signal ended it
};

// Runs the program at path (searched in PATH when it holds no '/') with the argument
// text: empty for none, "/c TEXT" as -c TEXT, any other text as one argument. Waits for
// its end while the machine's events keep flowing (received serial bytes go on into
// the ring buffer); Ctrl-C and Ctrl-\ belong to the child meanwhile.
ExecResult Exec(std::string_view path, std::string_view argumentText);

// Waits for the end of a child started by the platform while the machine's events keep
// flowing: its exit code (128 + signal when a signal ended it), or nothing when it still
// runs after limitMs of host time (-1: no limit).
std::optional<int> WaitForChild(int pid, int limitMs = -1);

// Run before the child starts and after it has ended: the terminal is handed to the
// child and taken back. While the child runs, `before` must have stopped the machine
// from reading stdin (its keys are the child's) and the renderer from writing to it.
using ChildHook = void (*)();
void SetChildHooks(ChildHook before, ChildHook after);

}  // namespace platform
