// Waking the controller, recognising its sign-on, setting its clock, and switching it
// into host mode and out of it (the dumb terminal and the maildrop check).
#pragma once

#include "base/text.h"

// One wake-up: "*" and "restart", then the sign-on read and checked, which sets
// tncReady. A controller left in host mode is taken out of it: with recover first, else
// when "restart" got no answer at all, and the two lines are sent again.
void WakeController(bool recover);
// Reads the rest of the answer to "restart" after what answer already holds, and sets
// tncReady when it names the controller. A controller at 7 bits is set to 8 bits
// without parity and restarted first; one that does not name itself is the operator's
// to go on with (Q ends the program, ALT-C the installation screen, any key again).
void CheckControllerReady(Text& answer);
// A controller that does not answer: "Q" ends the program, any other key opens the
// configuration that start-up joined (the installation screen, a floor above).
void ControllerNoResponse();
void JoinControllerConfiguration(void (*configure)());
// Wakes the controller until it signs on, sends the command lines (sendCommandLines)
// and the clock, puts it into host mode, checks that it is there, and makes its blocks
// come unasked (or has them polled). Again (a wake-up after the start's): the
// first wake-up already takes a controller left in host mode out of it (every later
// one does). The start passes the second read of the configuration, which sends the
// lines it reads; a later wake-up passes SendCommandLines, the lines read at the start.
void BringControllerUp(bool again, void (*sendCommandLines)());
// The configured command lines, each with its CR.
void SendCommandLines();
void SetControllerClock();
void EnterHostMode();
void ToggleDumbTerminal();
// Sends the own call and the SELCALL that differ from those given, in host mode.
void SendChangedCalls(const Text& ownCallBefore, const Text& selcallBefore);
