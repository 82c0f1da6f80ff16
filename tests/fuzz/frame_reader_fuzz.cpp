// libFuzzer harness: any bytes from the controller through the frame reader into the
// panes. Invariants: the driver's ring indexes stay inside the ring after every read; the
// link state is one the status decoder knows; every character shown in the two panes
// came in the body of a frame whose text is shown (received, echoed, or a message).
// Built with -DTELVARA_FUZZ=ON and clang (see tests/fuzz/CMakeLists.txt).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "platform/pc/timer.h"
#include "platform/pc/wire.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void RequireRingInBounds() {
  Require(comPort.rxHead >= 1 && comPort.rxHead <= kRxBufferSize, "rxHead inside the ring");
  Require(comPort.rxTail >= 1 && comPort.rxTail <= kRxBufferSize, "rxTail inside the ring");
  Require(comPort.rxCount <= kRxBufferSize, "rxCount within the ring's size");
  Require((comPort.rxTail - 1 + comPort.rxCount) % kRxBufferSize == comPort.rxHead - 1u,
          "rxCount is the distance from tail to head");
}

void RequireKnownLinkState() {
  constexpr std::string_view kKnown("\0SLUCK", 6);
  Require(kKnown.find(char(linkStatus.linkState)) != std::string_view::npos, "known link state");
}

// Received text ('0', '?'), echoed text ('/') and messages ('_') are shown.
bool ShownFrame(uint8_t control) {
  return control == '0' || control == '?' || control == '/' || control == '_';
}

// Every byte that may stand in such a frame's body: from its control byte to the next
// ETB that no DLE escapes. A reader that gives a frame up earlier (a bare SOH, a DLE
// before the ETB that was itself escaped) shows less, never more.
std::array<bool, 256> BytesOfShownFrames(std::string_view input) {
  std::array<bool, 256> in{};
  for (size_t i = 0; i + 1 < input.size(); ++i) {
    if (uint8_t(input[i]) != SOH || !ShownFrame(uint8_t(input[i + 1]))) continue;
    for (size_t j = i + 2; j < input.size(); ++j) {
      const uint8_t b = uint8_t(input[j]);
      if (b == ETB && uint8_t(input[j - 1]) != DLE) break;
      in[b] = true;
    }
  }
  return in;
}

// The receive pane (rows 2-17) and the transmit pane (rows 19-23), inside the frame.
void RequireShownBytesFromTextFrames(std::string_view input) {
  const std::array<bool, 256> allowed = BytesOfShownFrames(input);
  for (int row = 2; row <= 23; ++row) {
    if (row == 18) continue;
    for (int column = 2; column <= 79; ++column) {
      const uint8_t ch = CellAt(column, row).ch;
      Require(ch == ' ' || allowed[ch], "a shown character came in a shown frame");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TestWire* wire = ResetMachineWithWire();
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  settings.charDelay = 0;
  settings.alertKind = 'n';
  DrawTerminalScreen();
  linkStatus.modeFamily = data[0] % 2 ? 'A' : 'P';
  // The empty ring starts at any 32nd place up to its last, so that short inputs wrap
  // it too.
  comPort.rxHead = comPort.rxTail = uint16_t(kRxBufferSize - (data[0] >> 1) % 128 * 32);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  wire->DeliverNow(input);
  platform::Delay(1);
  RequireRingInBounds();
  while (RxDataWaiting()) {
    ReadHostFrames();
    RequireRingInBounds();
    RequireKnownLinkState();
  }
  RequireShownBytesFromTextFrames(input);
  platform::DetachAllWires();
  return 0;
}
