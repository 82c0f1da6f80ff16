#include "link/operating_modes.h"

#include <cctype>

#include "base/ascii.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "link/controller_startup.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "link/received_text.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

OperatingState operating;

void ResetOperatingModes() {
  operating = OperatingState{};
}

namespace {

const char kDisconnect[] = "\x04";

// Ends a link: "AG" first when the own station is not the sending side.
void Disconnect() {
  if (!linkStatus.sending) SendString(CommandFrame("AG"));
  SendString(DataFrame(kDisconnect));
}

// Standby in one mode family: stop calling or end the link, the alert when the family
// changes, WORDOUT as the family wants it, and the own-call item.
void Standby(std::string_view mnemonic, ModeFamily family, std::string_view alert,
             bool wordOutAfter, std::string_view ownCall) {
  if (linkStatus.linkState == LinkState::kConnected) {
    Disconnect();
  } else {
    SendString(CommandFrame(mnemonic));
  }
  if (linkStatus.modeFamily != family) Alert(alert);
  operating.wordOut = !wordOutAfter;
  ToggleWordOut();
  ShowOwnCallItem(ownCall);
}

// The F5 entry when a call is offered: RETURN takes it, space or ESC refuses it, a
// letter, digit or "!" starts a new one. Any other key is no entry.
Text OfferedCallEntry(uint8_t entryColumn, uint8_t entryRow) {
  platform::ConsoleWrite(operating.lastCalledCall.view());
  platform::ConsoleWrite(" (This call=Return Space=None)");
  const uint8_t key = platform::ReadKey();
  if (key == 0) {
    platform::ReadKey();
    return {};
  }
  if (key == CR) return operating.lastCalledCall;
  if (key != '!' && !std::isalnum(key)) return {};
  PlaceCursor(entryColumn, entryRow);
  platform::ConsoleWrite(std::string(50, ' '));
  PlaceCursor(entryColumn, entryRow);
  const char first = char(std::toupper(key));
  platform::ConsoleWrite(std::string_view(&first, 1));
  Text rest;
  ReadLine(rest);
  Text entry = first + rest;
  if (entry.size() == 1) entry.clear();
  return entry;
}

Text ReadConnectEntry() {
  platform::ConsoleWrite("  Connect to: ");
  platform::ConsoleWrite(" > ");
  const uint8_t column = CursorColumn(), row = CursorRow();
  if (!operating.lastCalledCall.empty()) return OfferedCallEntry(column, row);
  Text entry;
  ReadLine(entry);
  return entry;
}

// A station must identify: nobody is called without an own call.
bool OwnCallSet() {
  if (!settings.myCall.empty()) return true;
  ShowMessage("Own call not set: ALT-C, item x", 'y');
  return false;
}

}  // namespace

void ConnectStation(std::string_view call) {
  const ModeFamily family = linkStatus.modeFamily;
  if (family != 'P' && family != 'A') return;
  if (!OwnCallSet()) return;
  SendString(CommandFrame((family == 'P' ? "PG" : "AC") + Text(call)));
  platform::Delay(settings.charDelay);
  linkStatus.partnerCall = call;
  operating.lastCalledCall = call;
  linkStatus.sending = true;
}

void PactorStandby() {
  Standby("Pt", 'P', "PSSP", false, " " + settings.myCall + " ");
}

void AmtorStandby() {
  Standby("AM", 'A', "PS", true, "  " + settings.mySelcall + " ");
}

void ToggleWordOut() {
  operating.wordOut = !operating.wordOut;
  SendString(CommandFrame(operating.wordOut ? "WOY" : "WON"));
}

void ConnectPrompt() {
  const LinkState state = linkStatus.linkState;
  if (state == LinkState::kCalling) return;
  linkStatus.sending = false;
  const uint8_t column = CursorColumn(), row = CursorRow();
  if (state == LinkState::kConnected || state == LinkState::kUnproto) {
    ShowMessage("NOT while CONNECT , FEC or Unproto !", 'y');
    return;
  }
  if (!OwnCallSet()) return;
  platform::console.textAttr = colours.inputColour;
  SaveRect(2, 10, 10, 70, 14);
  DrawFrame(10, 10, 70, 14);
  Text entry = ReadConnectEntry();
  if (linkStatus.modeFamily == 'A' && entry.size() != 4) {
    ShowMessage("SelCall has no 4 Characters !", 'y');
    entry.clear();
  }
  if (entry.empty()) platform::console.textAttr = colours.receiveColour;
  RestoreRect(2, 10, 10, 70, 14);
  PlaceCursor(column, row);
  if (entry.empty()) {
    operating.lastCalledCall.clear();
    return;
  }
  ConnectStation(entry);
  DrawStatusLine();
}

void ToggleListen() {
  const LinkState state = linkStatus.linkState;
  if (state == LinkState::kConnected || state == LinkState::kUnproto ||
      state == LinkState::kCalling)
    return;
  const bool listening = state == LinkState::kListen;
  if (linkStatus.modeFamily == 'P') SendString(CommandFrame(listening ? "Pt" : "PN"));
  if (linkStatus.modeFamily == 'A') SendString(CommandFrame(listening ? "AM" : "AL"));
  if (!listening) Alert("PSPP");
}

void UnprotoFec() {
  const LinkState state = linkStatus.linkState;
  if (state == LinkState::kCalling || state == LinkState::kConnected ||
      state == LinkState::kListen) {
    ShowMessage("Switch to  STB  first !", 'y');
    return;
  }
  if (state != LinkState::kUnproto) Alert("PPS");
  if (linkStatus.modeFamily == 'P') {
    if (state == LinkState::kUnproto) {
      SendString(DataFrame(kDisconnect));
      PactorStandby();
      return;
    }
    SendString(CommandFrame("PD"));
  }
  if (linkStatus.modeFamily == 'A') {
    if (state == LinkState::kUnproto) {
      SendString(DataFrame(kDisconnect));
      AmtorStandby();
    } else {
      SendString(CommandFrame("FE"));
      linkStatus.linkState = LinkState::kUnproto;
    }
  }
  operating.wordOut = false;
  ToggleWordOut();
  SendTcAndSkipReply();
  keys.pollCounter = 200;
}

void ClearTransmitText() {
  ClearTransmitPane();
  SendString(CommandFrame("TC"));
}

// The reply is read up to its ETB, each byte within the frame time limit, so that a
// reply still on its way is not left for the frame reader.
void SendTcAndSkipReply() {
  SendString(CommandFrame("TC"));
  platform::Delay(settings.charDelay);
  uint8_t b;
  do {
    if (!AwaitRxChar()) return;
    b = ReadRxChar();
    platform::Delay(settings.charDelay);
  } while (b != ETB);
}

void SendCallIdent() {
  const LinkState state = linkStatus.linkState;
  if (state == LinkState::kCalling || state == LinkState::kStandby || state == LinkState::kListen)
    return;
  const Text text = '\r' + linkStatus.partnerCall + " de " + settings.myCall +
                    (linkStatus.modeFamily == 'A' ? " =} " : " => ") + '\r';
  SendString(DataFrame(text));
  TransmitPaneWriteText('\n' + text + '\n');
}

void ChangeDirection() {
  if (!linkStatus.sending) {
    SendString(CommandFrame("AG"));
  } else if (linkStatus.modeFamily == 'P') {
    SendString(DataFrame("\x1A"));
  } else {
    SendString(DataFrame("+?"));
  }
  TransmitPaneWriteText("\r\n");
}

void ToggleMaildropCheck() {
  if (linkStatus.linkState != LinkState::kStandby) return;
  hostModeState.maildropCheck = !hostModeState.maildropCheck;
  ToggleDumbTerminal();
}

void ToggleMaildrop() {
  if (linkStatus.linkState != LinkState::kStandby || hostModeState.maildropCheck) return;
  if (!linkStatus.maildropOn) {
    platform::console.textAttr = colours.receiveColour;
    SendString(CommandFrame("TLY"));
    linkStatus.maildropOn = true;
  } else {
    SendString(CommandFrame("TLN"));
    linkStatus.maildropOn = false;
  }
}

// The controller's echo of the key just typed is written where the operator types, once:
// the same character from the far end afterwards is received text.
void DumbTerminalReceive() {
  const uint8_t b = ReadRxChar();
  if (b == 0) return;
  if (b == keys.keyChar) {
    keys.keyChar = 0;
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
  PassOnReceivedChar(b);
}
