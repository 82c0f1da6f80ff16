// The main loop: an outer loop around passes that poll the keyboard and the serial
// buffer. Nothing runs on timers; the status poll comes every 101 passes.
#pragma once

[[noreturn]] void MainLoop();
// One pass: a key (pending keys first), received bytes, the status poll.
void RunPass();
// The ALT-X confirmation; "Y" ends the program.
void ConfirmExit();
// The outer loop once: its start, passes until ALT-X, the confirmation; it returns when
// the exit is declined.
void RunOuterLoop();
