// Plain command lines before host mode and while it is left. The controller is awaited
// for its sign-on after "restart", and in host mode for its answers to the check of host
// mode and of HPOLL.
#include "link/controller_startup.h"

#include <cctype>

#include "base/ascii.h"
#include "base/scan_codes.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "link/command_answers.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/date_time.h"
#include "screen/leave_program.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/status_line.h"

namespace {

// The installation screen, as the start-up joined it: what a silent controller's keys
// but "Q" open, and ALT-C for one that answers wrongly.
void (*configureController)() = nullptr;

void ConfigureController() {
  if (configureController != nullptr) configureController();
}

// XON releases a controller held by XOFF, CANLINE drops whatever line it holds, and the
// COMMAND character takes one in converse mode back to command mode: the lines after
// them are commands, not text for the air.
constexpr std::string_view kWakeUp = "\x11\x18\x03";

// A restart takes the controller a few seconds (input meanwhile is lost): the sign-on is
// awaited that long.
constexpr unsigned kRestartMs = 5000;
// A command frame's answer in host mode.
constexpr unsigned kAnswerMs = 2000;
// Polls of the host-mode check: each block that waited for a poll takes one.
constexpr int kConfirmPolls = 3;

// Over a line at 7 bits the controller's name is found only with bit 7 masked: there
// bit 7 is the parity bit (or the stop bit) that a computer at 8 bits without parity
// reads.
Text Masked(const Text& answer) {
  Text masked;
  for (char c : answer.view()) masked += char(c & 0x7F);
  return masked;
}

// A controller left in host mode ignores plain lines for ever; its documented way out is
// the leaving command as a frame with a doubled SOH, which it takes as a command and
// which a controller in command mode drops as noise.
Text HostModeRecovery() {
  return char(SOH) + CommandFrame("HON");
}

// Reads the sign-on as it arrives and shows it in the receive pane: up to 255
// characters, until the line has been quiet for the frame reader's gap. A sign-on
// still arriving at 9600 baud is thus read whole, and a controller that never stops
// talking cannot hold the start-up. The answer keeps bit 7; the pane shows it masked, so
// that a controller at 7 bits is read whatever its parity.
void ReadSignOn(Text& answer) {
  while (answer.size() < Text::capacity && AwaitRxChar()) {
    const uint8_t rx = ReadRxChar();
    const uint8_t ch = rx & 0x7F;
    platform::console.textAttr = colours.receiveColour;
    answer += char(rx);
    // A controller LF arrives as 0, which would show as a blank at each line's start.
    // The byte reader makes the LF after a CR read as one; a CR with its parity bit set
    // gets it here, and the controller's own LF is left out either way.
    if (rx == LF || (ch != 0 && ch != LF)) PaneWriteChar(ch);
    if (ch == CR && rx != CR) PaneWriteChar(LF);
  }
}

// The answer to "restart", read until it names the controller or the restart's time has
// passed: the echo of the line comes before the restart, the sign-on after it.
Text AwaitSignOn() {
  Text answer;
  const uint64_t end = platform::NowMs() + kRestartMs;
  for (uint64_t now; !Masked(answer).contains("PK-232") && answer.size() < Text::capacity &&
                     (now = platform::NowMs()) < end;) {
    if (RxDataWaiting()) {
      ReadSignOn(answer);
    } else {
      platform::Halt(unsigned(end - now));
    }
  }
  return answer;
}

// The wake-up, "*" and "restart", and what has come of the sign-on.
Text Restart(bool recover) {
  if (recover) SendString(HostModeRecovery());
  SendString(kWakeUp);
  SendString("*\r");
  platform::Delay(200);
  DrainInput();
  SendString("restart\r");
  Text answer = AwaitSignOn();
  platform::Delay(500);
  return answer;
}

// Host mode needs 8 bits without parity, and a new line format takes effect only at a
// restart: a controller at 7 bits (a new unit, one whose battery ran down) is set and
// restarted, and signs on again at 8 bits. The operator sees what was done and the
// controller's answers.
Text SetLineFormat() {
  platform::console.textAttr = colours.receiveColour;
  for (char c : std::string_view("\r\n7-bit line: AWL 8, par 0, restart\r\n")) PaneWriteChar(c);
  Text answers;
  for (std::string_view line : {"AWL 8\r", "par 0\r"}) {
    SendString(line);
    ReadSignOn(answers);
  }
  SendString("restart\r");
  Text answer = AwaitSignOn();
  platform::Delay(500);
  ReadSignOn(answer);
  return answer;
}

// The way out of a start-up that does not get on: Q ends the program, ALT-C opens the
// installation screen, and any other key tries again.
void ControllerNotReady() {
  ShowMessage("  PK232 not  READY !  ", 'y');
  ShowMessage("Use ALT-C for configuration or  Q  to stop!", 'y');
  platform::console.textAttr = colours.receiveColour;
  const uint8_t key = platform::ReadKey();
  const uint8_t scan = key == 0 ? platform::ReadKey() : 0;
  if (std::toupper(key) == 'Q') LeaveProgram();
  if (scan == key::kAltC) ConfigureController();
}

// Host mode is checked as the maker enters it: a poll answered with its mnemonic and
// 00h. A block that waited for a poll comes instead of that answer, and the poll is sent
// again.
bool ConfirmHostMode() {
  for (int poll = 0; poll < kConfirmPolls; ++poll) {
    SendString(CommandFrame("GG"));
    if (!AwaitAnswer(kAnswerMs)) return false;
    if (linkStatus.statusFrame.view() == std::string_view("GG\0\x17", 4)) return true;
  }
  return false;
}

bool AnswerIs(std::string_view body) {
  return AwaitAnswer(kAnswerMs) && linkStatus.statusFrame.view() == body;
}

// "hpoll off" went with the command lines, but a controller that kept HPOLL ON sends its
// blocks only when polled: it is asked, told again in host mode, and failing that
// polled.
void MakeBlocksUnasked() {
  SendString(CommandFrame("HP"));
  if (AnswerIs("HPN\x17")) {
    hostModeState.pollBlocks = false;
    return;
  }
  SendString(CommandFrame("HPN"));
  hostModeState.pollBlocks = !AnswerIs(std::string_view("HP\0\x17", 4));
}

}  // namespace

void JoinControllerConfiguration(void (*configure)()) {
  configureController = configure;
}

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
  if (!answer.contains("PK-232") && Masked(answer).contains("PK-232")) answer = SetLineFormat();
  if (answer.contains("PK-232")) {
    hostModeState.tncReady = true;
  } else {
    ControllerNotReady();
  }
}

void ControllerNoResponse() {
  ShowMessage("NO RESPONSE from PK-232 ", 'y');
  ShowMessage("Use ALT-C for configuration or  Q  to stop!", 'y');
  platform::console.textAttr = colours.receiveColour;
  const uint8_t key = platform::ReadKey();
  if (std::toupper(key) == 'Q') LeaveProgram();
  if (key == 0) platform::ReadKey();
  ConfigureController();
  hostModeState.tncReady = false;
}

// A host mode that the check does not confirm is left the recovery way, and the wake-up
// begins again; only when that fails too is the operator told.
void BringControllerUp(bool again, void (*sendCommandLines)()) {
  bool recover = again;
  for (bool told = false;; recover = told = true) {
    hostModeState.tncReady = false;
    for (; !hostModeState.tncReady; recover = true) WakeController(recover);
    platform::Delay(500);
    sendCommandLines();
    SetControllerClock();
    platform::Delay(500);
    EnterHostMode();
    if (ConfirmHostMode()) break;
    hostModeState.hostMode = false;
    if (told) ControllerNotReady();
  }
  MakeBlocksUnasked();
}

// Own call and SELCALL changed while the controller is in host mode reach it at once;
// an empty one would be a query, and is left.
void SendChangedCalls(const Text& ownCallBefore, const Text& selcallBefore) {
  if (!hostModeState.hostMode || hostModeState.dumbTerminal) return;
  if (settings.myCall != ownCallBefore && !settings.myCall.empty()) {
    SendString(CommandFrame("ML" + settings.myCall));
  }
  if (settings.mySelcall != selcallBefore && !settings.mySelcall.empty()) {
    SendString(CommandFrame("MG" + settings.mySelcall));
  }
}

void SendCommandLines() {
  for (const Text& command : settings.extraCommands) {
    SendString(command);  // whole: a line of 255 characters has no room for its CR
    SendString("\r");
  }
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
    for (std::string_view line : {"hpoll off", "PTHUFF 1", "ACRRTTY 0", "XFLOW OFF"}) {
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
  // Checked as at the start: a controller that restarted meanwhile, or took the "B" as
  // text, is woken again.
  if (!ConfirmHostMode()) BringControllerUp(true, SendCommandLines);
  PactorStandby();
  ClearReceivePane();
  ClearTransmitText();
  DrawStatusLine();
}

}  // namespace

void ToggleDumbTerminal() {
  if (linkStatus.linkState != LinkState::kStandby) return;
  hostModeState.dumbTerminal = !hostModeState.dumbTerminal;
  if (hostModeState.dumbTerminal) {
    LeaveHostMode();
  } else {
    ReturnToHostMode();
  }
}
