// libFuzzer harness: any bytes from the controller through the frame reader into the
// panes. Built with -DTELVARA_FUZZ=ON and clang (see tests/fuzz/CMakeLists.txt).
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "platform/pc/timer.h"
#include "platform/pc/wire.h"
#include "screen/panes.h"
#include "serial/com_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestWire* wire = ResetMachineWithWire();
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  settings.charDelay = 0;
  settings.alertKind = 'n';
  DrawTerminalScreen();
  if (size > 0) linkStatus.modeFamily = data[0] % 2 ? 'A' : 'P';
  wire->DeliverNow(std::string(reinterpret_cast<const char*>(data), size));
  platform::Delay(1);
  while (RxDataWaiting()) ReadHostFrames();
  platform::DetachAllWires();
  return 0;
}
