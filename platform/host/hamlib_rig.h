// The rig through Hamlib, the library of Linux ham radio programs: TELVARA_RIG names a
// Hamlib model and its device (rig.h). A value that names no rig is said on standard
// error and leaves the machine without one.
#pragma once

namespace platform {

// Connects the rig TELVARA_RIG names, if any; it is opened when first read.
void OpenRig();

}  // namespace platform
