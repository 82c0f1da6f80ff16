// The orderly end and the exit handler that cleans up after a run-time failure.
#pragma once

[[noreturn]] void EndProgram();
void ExitHandler();
// Installs ExitHandler at the head of the exit chain, keeping the handler before it.
void InstallExitHandler();
