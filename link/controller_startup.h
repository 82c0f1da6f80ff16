// Waking the controller, recognising its sign-on, setting its clock, and switching it
// into host mode and out of it (the dumb terminal and the maildrop check).
#pragma once

void CheckControllerReady();
void ControllerNoResponse();
void SetControllerClock();
void EnterHostMode();
void ToggleDumbTerminal();
