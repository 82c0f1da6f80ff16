// The host's devices behind the PC's COM slots: COMn is the tty that TELVARA_COMn names,
// /dev/ttyS0 .. /dev/ttyS3 by default. The slots (pc/com_slots.h) get their wires here.
#pragma once

#include <memory>

#include "platform/pc/wire.h"

namespace platform {

// The tty wire for COM slot 1..4.
std::unique_ptr<Wire> MakeComTty(int comSlot);

}  // namespace platform
