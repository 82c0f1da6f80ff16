// Switching the PC on: the speaker, the rig, the screen and keyboard (the host terminal)
// and LPT1 come up together, before the program runs. The speaker and the rig come
// first: what they have to say about their settings goes to standard error while that
// is still readable. The PC
// declares the switch; the host, whose devices the board is made of, assembles it
// (host/power_on.cpp).
#pragma once

#include <string>

namespace platform {

// False when there is no terminal to be the screen; PowerOnFailure says why.
bool PowerOn();
std::string PowerOnFailure();

}  // namespace platform
