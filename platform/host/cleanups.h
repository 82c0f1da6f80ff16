// The host's clean-up at the program's end: the terminal, the tty devices, the speaker,
// a child still running. Each way out runs them after the exit chain, newest first.
#pragma once

namespace platform {

using Cleanup = void (*)();
// Registers cleanup once; a second registration of the same one changes nothing.
void AddPlatformCleanup(Cleanup cleanup);
// Runs each registered clean-up once, newest first; also from a fatal signal's handler.
void RunPlatformCleanups();

}  // namespace platform
