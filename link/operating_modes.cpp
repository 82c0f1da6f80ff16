#include "link/operating_modes.h"

#include "config/settings.h"
#include "core/keys.h"
#include "link/alerts.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "platform/console.h"
#include "screen/panes.h"
#include "screen/primitives.h"

OperatingState operating;

namespace {

// Ends a link: "AG" first when the own station is not the sending side.
void Disconnect() {
  if (!linkStatus.sending) SendString(CommandFrame("AG"));
  SendString(DataFrame("\x04"));
}

void ShowOwnCall(std::string_view item) {
  HideCursor();
  WriteAt(55, 1, colours.borderColour, item);
  ShowCursor();
}

}  // namespace

void PactorStandby() {
  if (linkStatus.linkState == 'K') {
    Disconnect();
  } else {
    SendString(CommandFrame("Pt"));
  }
  if (linkStatus.modeFamily != 'P') Alert("PSSP");
  operating.wordOut = true;
  ToggleWordOut();
  ShowOwnCall(" " + settings.myCall + " ");
}

void ToggleWordOut() {
  operating.wordOut = !operating.wordOut;
  SendString(CommandFrame(operating.wordOut ? "WOY" : "WON"));
}

void DumbTerminalReceive() {
  const uint8_t b = ReadRxChar();
  if (b == 0) return;
  if (b == keys.keyChar) {
    platform::ConsoleWrite(b);
    platform::console.textAttr = colours.receiveColour;
  } else {
    platform::console.textAttr = colours.receiveColour;
    if (b == TAB) {
      ReceivePaneTab();
    } else {
      PaneWriteChar(b);
    }
  }
}
