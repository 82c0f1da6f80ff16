#include "platform/pc/power_on.h"

#include "platform/dos/printer.h"
#include "platform/host/terminal.h"
#include "platform/pc/speaker.h"

namespace platform {

bool PowerOn() {
  if (!OpenTerminal()) return false;
  OpenSpeaker();
  OpenPrinter();
  return true;
}

}  // namespace platform
