// The controller's operating status: requested every 101 main-loop passes and decoded
// from the answer into the link state, mode family, ARQ status and direction.
#pragma once

void DecodeStatus();
void StatusPoll();
// After each poll sent, the floors above that follow the link (the logbook, which
// opens and closes its entry) are called; they join at start-up.
void JoinStatusPoll(void (*hook)());
void QueryMaildrop();
