// The program as a whole: every subsystem's state back at its start, and the floors
// joined to the hooks of the floors below them. Start-up and the tests' fixture call
// the same, so that the tests run the program as it is assembled.
#pragma once

void ResetProgram();
