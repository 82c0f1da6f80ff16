// Switching the PC on: the screen and keyboard (the host terminal), the speaker and
// LPT1 come up together, before the program runs.
#pragma once

namespace platform {

// False when there is no terminal to be the screen; then nothing has changed.
bool PowerOn();

}  // namespace platform
