// Plain command lines before host mode and while it is left; nothing here waits for
// the controller to confirm, except the sign-on after "restart".
#include "link/controller_startup.h"

#include <cctype>

#include "config/settings.h"
#include "core/program_end.h"
#include "link/alerts.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/status_line.h"

void CheckControllerReady() {
  if (!RxDataWaiting()) {
    ControllerNoResponse();
    return;
  }
  Text answer;
  do {
    const uint8_t ch = ReadRxChar();
    platform::console.textAttr = colours.receiveColour;
    answer += char(ch);
    // A controller LF arrives as 0, which would show as a blank at each line's start.
    if (ch != 0) PaneWriteChar(ch);
  } while (RxDataWaiting());
  if (answer.contains("PK-232")) {
    hostModeState.tncReady = true;
  } else {
    ShowMessage("  PK232 not  READY !  ", 'y');
    WaitKeyOrTimeout(3000);
  }
}

void ControllerNoResponse() {
  ShowMessage("NO RESPONSE from PK-232 ", 'y');
  ShowMessage("Use ALT-C for configuration or  Q  to stop!", 'y');
  platform::console.textAttr = colours.receiveColour;
  const uint8_t key = platform::ReadKey();
  if (std::toupper(key) == 'Q') EndProgram();
  if (key == 0) platform::ReadKey();
  hostModeState.tncReady = false;
}

void SetControllerClock() {
  const Text date = DateText();
  const Text time = TimeText();
  statusState.timeNow = time;
  const std::string_view d = date.view(), t = time.view();
  Text stamp;
  stamp += d.substr(8, 2);
  stamp += d.substr(3, 2);
  stamp += d.substr(0, 2);
  stamp += t.substr(0, 2);
  stamp += t.substr(3, 2);
  SendString("DAY " + stamp + '\r');
}

void EnterHostMode() {
  if (!hostModeState.tncConfigured) {
    for (std::string_view line : {"AWL 8", "par 0", "8b on", "EAS ON", "echo off"}) {
      SendString(Text(line) + '\r');
    }
    SendString("Mycall " + settings.myCall + '\r');
    SendString("Mys " + settings.mySelcall + '\r');
    for (std::string_view line : {"hpoll off", "PTHUFF ON", "ACRR 0"}) {
      SendString(Text(line) + '\r');
    }
  }
  SendString("host on\r");
  hostModeState.hostMode = true;
  hostModeState.tncConfigured = true;
}

namespace {

void LeaveHostMode() {
  SendString(CommandFrame("HON"));
  hostModeState.hostMode = false;
  ShowMessage("Please wait", 'n');
  SetControllerClock();
  DrainInput();
  platform::console.textAttr = colours.receiveColour;
  if (hostModeState.maildropCheck) {
    PaneWriteChar(CR);
    SendString("MDC\r");
  }
  DrawStatusLine();
  if (!hostModeState.maildropCheck) SendString("\r");
  Alert(hostModeState.maildropCheck ? "SS" : "SPP");
}

void ReturnToHostMode() {
  SendString("B\r");
  ShowMessage("Switching back to HOST mode. Please wait", 'n');
  EnterHostMode();
  PactorStandby();
  ClearReceivePane();
  ClearTransmitPane();
  DrawStatusLine();
}

}  // namespace

void ToggleDumbTerminal() {
  if (linkStatus.linkState != 'S') return;
  hostModeState.dumbTerminal = !hostModeState.dumbTerminal;
  if (hostModeState.dumbTerminal) {
    LeaveHostMode();
  } else {
    ReturnToHostMode();
  }
}
