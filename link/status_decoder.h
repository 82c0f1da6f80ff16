// The controller's operating status: requested every 101 main-loop passes and decoded
// from the answer into the link state, mode family, ARQ status and direction.
#pragma once

void DecodeStatus();
void StatusPoll();
void QueryMaildrop();
