// Waking the controller, recognising its sign-on, setting its clock, and switching it
// into host mode and out of it (the dumb terminal and the maildrop check).
#pragma once

#include "base/text.h"

// One wake-up: "*" and "restart", then the sign-on read and checked, which sets
// tncReady. A controller left in host mode is taken out of it: with recover first, else
// when "restart" got no answer at all, and the two lines are sent again.
void WakeController(bool recover);
// Reads the rest of the answer to "restart" after what answer already holds, and sets
// tncReady when it names the controller.
void CheckControllerReady(Text& answer);
void ControllerNoResponse();
void SetControllerClock();
void EnterHostMode();
void ToggleDumbTerminal();
