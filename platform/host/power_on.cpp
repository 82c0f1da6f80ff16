// The board assembled: the host's devices go behind the PC's parts (the ttys behind
// the COM slots, the terminal as screen and keyboard), then the speaker, the rig, the
// terminal and LPT1 come up.
#include "platform/pc/power_on.h"

#include "platform/dos/printer.h"
#include "platform/host/com_devices.h"
#include "platform/host/hamlib_rig.h"
#include "platform/host/speaker_choice.h"
#include "platform/host/terminal.h"
#include "platform/pc/com_slots.h"
#include "platform/pc/speaker.h"

namespace platform {

bool PowerOn() {
  SetWireMaker(MakeComTty);
  OpenSpeaker();
  OpenRig();
  if (!OpenTerminal()) return false;
  OpenPrinter();
  return true;
}

std::string PowerOnFailure() {
  return TerminalFailure();
}

}  // namespace platform
