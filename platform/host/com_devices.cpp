#include "platform/host/com_devices.h"

#include <string>

#include "platform/host/tty_wire.h"
#include "platform/host/uucp_lock.h"
#include "platform/pc/machine_setup.h"

namespace platform {
namespace {

std::string DevicePath(int slot) {
  return SetupValue("TELVARA_COM" + std::to_string(slot))
      .value_or("/dev/ttyS" + std::to_string(slot - 1));
}

}  // namespace

std::unique_ptr<Wire> MakeComTty(int comSlot) {
  return std::make_unique<TtyWire>("COM" + std::to_string(comSlot), DevicePath(comSlot),
                                   kUucpLockDir, CableHasHandshake());
}

}  // namespace platform
