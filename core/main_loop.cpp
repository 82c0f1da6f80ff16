// The pass loop takes one key per pass, pending keys before the keyboard (while
// connected or in unproto, the typed keys that wait go with it in one data frame), and
// dispatches an extended key through two tables: keys that act in every mode, then
// keys that act only while the controller is in host mode.
#include "core/main_loop.h"

#include <array>
#include <cctype>

#include "base/ascii.h"
#include "base/scan_codes.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "screen/centred_box.h"
#include "core/program_end.h"
#include "files/call_list.h"
#include "files/capture_dialog.h"
#include "files/capture_file.h"
#include "files/dos_shell.h"
#include "files/file_transmission.h"
#include "files/file_viewer.h"
#include "files/logbook.h"
#include "files/printing.h"
#include "link/controller_startup.h"
#include "link/host_output.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "link/status_decoder.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "screen/keys.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scrollback/scrollback_store.h"
#include "scrollback/scrollback_viewer.h"

namespace {

using namespace key;

void HideKeyBar() {
  RestoreRect(5, 2, 18, 79, 18);
  statusState.keyBarShown = false;
}

void F9Key() {
  if (!keys.f10Latch) ToggleMaildropCheck();
}

void F10Key() {
  keys.f10Latch = !keys.f10Latch;
  if (hostModeState.maildropCheck) return;
  if (statusState.keyBarShown) HideKeyBar();
  ToggleDumbTerminal();
}

// Frames that wait are read first, so the key is not lost while the status answers
// keep coming.
void AltF1Key() {
  if (RxDataWaiting()) ReadHostFrames();
  if (statusState.keyBarShown) {
    HideKeyBar();
  } else {
    ShowKeyBar();
  }
}

void AltF9Key() {
  if (!hostModeState.dumbTerminal) ToggleMaildrop();
}

void AltYKey() {
  FreeScrollback();
  AllocateScrollback();
}

void AltFKey() {
  if (capture.captureOpen) {
    CloseCaptureFile();
  } else {
    OpenCaptureFile();
  }
}

void AltVKey() {
  FileViewer(kViewAsk);
}

void AltWKey() {
  ToggleWordOut();
  DrawStatusLine();
}

struct KeyAction {
  uint8_t scan;
  void (*action)();
};

// Keys active in every mode, also while the dumb terminal or the maildrop check is on.
constexpr std::array kEveryModeKeys{
    KeyAction{kAltR, ClearReceivePane},
    KeyAction{kAltT, ClearTransmitText},
    KeyAction{kAltS, TransmitFileCommand},
    KeyAction{kF1, ShowHelp},
    KeyAction{kF9, F9Key},
    KeyAction{kF10, F10Key},
    KeyAction{kAltF9, AltF9Key},
};

// Keys active only while the dumb terminal is off.
constexpr std::array kHostModeKeys{
    KeyAction{kAltW, AltWKey},          KeyAction{kAltY, AltYKey},
    KeyAction{kAltI, AskLogInfo},       KeyAction{kAltO, DosShell},
    KeyAction{kAltP, PrintFileCommand}, KeyAction{kAltA, RunEditor},
    KeyAction{kAltF, AltFKey},          KeyAction{kAltK, EditPartnerCall},
    KeyAction{kAltC, ConfigureKey},     KeyAction{kAltL, ViewLogbook},
    KeyAction{kAltV, AltVKey},          KeyAction{kAltB, ScrollbackViewer},
    KeyAction{kF2, PactorStandby},      KeyAction{kF3, AmtorStandby},
    KeyAction{kF5, ConnectPrompt},      KeyAction{kF6, ToggleListen},
    KeyAction{kF7, UnprotoFec},         KeyAction{kF8, CqCommand},
    KeyAction{kEnd, ChangeDirection},   KeyAction{kDel, ChangeDirection},
    KeyAction{kAltF1, AltF1Key},        KeyAction{kAltF5, CallFromList},
    KeyAction{kCtrlEnd, SendCallIdent},
};

template <size_t N>
void Dispatch(const std::array<KeyAction, N>& table, uint8_t scan) {
  for (const KeyAction& entry : table) {
    if (entry.scan == scan) {
      entry.action();
      return;
    }
  }
}

void EchoTypedChar() {
  const char echo = char(keys.keyChar);
  TransmitPaneWriteText(std::string_view(&echo, 1));
  if (keys.keyChar == BS) {
    platform::ConsoleWrite(' ');
    platform::ConsoleWrite(BS);
  }
}

// A key that already waits joins the frame under way, unless keys the program pushed
// (a line break) must go first. An extended key read here ends the frame and is left in
// keyChar and keyScan for the pass to dispatch.
bool TakeFurtherTypedKey() {
  if (keys.pendingCount > 0 || !platform::KeyPressed()) return false;
  ReadKeyCode();
  return keys.keyScan == 0;
}

// Every frame costs its head, its end and the controller's acknowledgement, so the keys
// that wait go in the frame of the first: typing then keeps up with the pacing of its
// bytes. Each character is echoed after it went out, as when typed alone, so a line
// break of the word wrap ends the frame before the next one.
void SendTypedKeys() {
  SendDataHead();
  int taken = 0;
  do {
    SendDataByte(keys.keyChar);
    EchoTypedChar();
  } while (++taken < kDataFrameText && TakeFurtherTypedKey());
  SendDataEnd();
}

void HandleTypedChar() {
  if (hostModeState.dumbTerminal && !hostModeState.maildropCheck && keys.keyChar == CR) {
    platform::console.textAttr = colours.receiveColour;
    PaneWriteChar(LF);
    PaneWriteChar(CR);
    platform::console.textAttr = colours.transmitColour;
  }
  const LinkState state = linkStatus.linkState;
  if (keys.keyChar != 0 && !hostModeState.dumbTerminal &&
      (state == LinkState::kUnproto || state == LinkState::kConnected)) {
    SendTypedKeys();
  } else {
    if (keys.keyChar != 0) SendChar(keys.keyChar);
    EchoTypedChar();
  }
  platform::console.textAttr = colours.receiveColour;
}

// The dumb terminal polls no status, yet a device that goes is said as in host mode.
void WatchDumbTerminalLine() {
  keys.pollCounter = 0;
  WatchLine();
}

void TakeKey() {
  if (keys.pendingCount > 0) {
    keys.keyChar = keys.pendingKeys[keys.pendingCount];
    keys.keyScan = 0;
    keys.pendingCount--;
  } else {
    ReadKeyCode();
  }
}

// After a declined exit the operator keeps what holds: a contact, listening or unproto,
// and a controller out of host mode, which must not be sent host frames. The maildrop
// query, the standby and the first poll therefore run only in standby (or before the
// first status, as at start).
void RunOuterLoopStart() {
  ShowDate();
  PlaceCursor(panes.transmitCursor.column, panes.transmitCursor.row);
  keys.pollCounter = 200;
  const LinkState state = linkStatus.linkState;
  if (!hostModeState.dumbTerminal && (state == LinkState::kStandby || state == LinkState::kNone)) {
    QueryMaildrop();
    PactorStandby();
    StatusPoll();
  }
  UpdateClock();
}

}  // namespace

void RunPass() {
  ShowCursor();
  UpdateClock();
  if (platform::KeyPressed() || keys.pendingCount > 0) {
    TakeKey();
    if (keys.keyScan == 0) HandleTypedChar();  // it may end on an extended key
    if (keys.keyScan != 0) Dispatch(kEveryModeKeys, keys.keyScan);
    if (!hostModeState.dumbTerminal) Dispatch(kHostModeKeys, keys.keyScan);
  }
  if (RxDataWaiting()) {
    if (hostModeState.dumbTerminal) {
      DumbTerminalReceive();
    } else {
      ReadHostFrames();
    }
  }
  keys.pollCounter++;
  if (keys.pollCounter <= 100) return;
  if (hostModeState.dumbTerminal) {
    WatchDumbTerminalLine();
  } else {
    StatusPoll();
  }
}

void ConfirmExit() {
  OpenExitConfirmation();
  ReadKeyCode();
  CloseCentredBox();
  if (std::toupper(keys.keyChar) == 'Y') EndProgram();
}

void RunOuterLoop() {
  RunOuterLoopStart();
  do {
    RunPass();
  } while (keys.keyScan != kAltX);
  ConfirmExit();
}

void MainLoop() {
  for (;;) RunOuterLoop();
}
