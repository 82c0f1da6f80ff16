// Plain command lines before host mode and while it is left; nothing here waits for
// the controller to confirm, except the sign-on after "restart".
#include "link/controller_startup.h"

#include <cctype>

#include "config/installation_screen.h"
#include "config/settings.h"
#include "core/program_end.h"
#include "link/alerts.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/status_line.h"

namespace {

// A controller left in host mode ignores plain lines for ever; its documented way out is
// the leaving command as a frame with a doubled SOH, which it takes as a command and
// which a controller in command mode drops as noise.
Text HostModeRecovery() {
  return char(SOH) + CommandFrame("HON");
}

// Reads the sign-on as it arrives and shows it in the receive pane: up to 255
// characters, until the line has been quiet for the frame reader's gap. A sign-on
// still arriving at 9600 baud is thus read whole, and a controller that never stops
// talking cannot hold the start-up.
void ReadSignOn(Text& answer) {
  while (answer.size() < Text::capacity && AwaitRxChar()) {
    const uint8_t ch = ReadRxChar();
    platform::console.textAttr = colours.receiveColour;
    answer += char(ch);
    // A controller LF arrives as 0, which would show as a blank at each line's start.
    if (ch != 0) PaneWriteChar(ch);
  }
}

// "*" and "restart", and what has come of the sign-on.
Text Restart(bool recover) {
  if (recover) SendString(HostModeRecovery());
  SendString("*\r");
  platform::Delay(200);
  DrainInput();
  SendString("restart\r");
  // A controller may sign on at once; what arrives now is part of its answer.
  Text answer;
  ReadSignOn(answer);
  platform::Delay(500);
  return answer;
}

}  // namespace

// A controller that is silent may have been left in host mode (the program before
// killed, the PC's power gone): it is taken out of it at once, before the silence is
// said, so the operator is neither told of a fault nor asked for a key.
void WakeController(bool recover) {
  Text answer = Restart(recover);
  if (!recover && answer.empty() && !RxDataWaiting()) answer = Restart(true);
  CheckControllerReady(answer);
}

void CheckControllerReady(Text& answer) {
  if (answer.empty() && !RxDataWaiting()) {
    ControllerNoResponse();
    return;
  }
  ReadSignOn(answer);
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
  InstallationScreen();
  // The screen cleared its panes for new colours; the frame around them comes back too.
  if (installation.coloursChanged) DrawTerminalScreen();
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
    // Host mode's flow control is the hardware's (RTS and CTS): with XFLOW OFF the
    // controller takes 11h and 13h in data as data.
    for (std::string_view line : {"hpoll off", "PTHUFF ON", "ACRR 0", "XFLOW OFF"}) {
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
