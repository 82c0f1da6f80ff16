// The program's orderly end (core/program_end) stands on the top floor; the floors
// below it end the program through this hook, which start-up joins to it: the
// installation screen's exit confirmation and the silent controller's "Q".
#pragma once

void JoinProgramEnd(void (*end)());
[[noreturn]] void LeaveProgram();
