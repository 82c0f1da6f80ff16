#include "platform/pc/power_on.h"

#include "platform/dos/printer.h"
#include "platform/host/terminal.h"
#include "platform/pc/speaker.h"

namespace platform {

bool PowerOn() {
  OpenSpeaker();
  if (!OpenTerminal()) return false;
  OpenPrinter();
  return true;
}

std::string PowerOnFailure() {
  return TerminalFailure();
}

}  // namespace platform
