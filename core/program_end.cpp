// The controller is told to leave host mode while the port is still open; the port
// is closed (vector and interrupt masks back) before the screen is reset. An open
// logbook entry is completed with the time of the end on every way out, the exit
// handler's included (a signal, a hang-up, a failure). A terminating signal takes the
// same leave of the controller as ALT-X does.
#include "core/program_end.h"

#include "files/capture_file.h"
#include "files/file_viewer.h"
#include "files/logbook.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "platform/dos/exit.h"
#include "platform/pc/console.h"
#include "screen/primitives.h"
#include "scrollback/scrollback_store.h"
#include "serial/com_port.h"

namespace {

platform::ExitProc previousExitProc = nullptr;

void RestoreStartupScreen() {
  platform::TextMode(screen.startupVideoMode);
  platform::ClrScr();
}

// What the controller is told before the port closes.
void SendLeavingFrames() {
  if (hostModeState.maildropCheck) SendString("B\r");
  if (!hostModeState.dumbTerminal) {
    SendString(CommandFrame("GG"));
    if (!linkStatus.maildropOn) SendString(CommandFrame("PA"));
    SendString(CommandFrame("GG"));
    SendString(CommandFrame("HON"));
  } else if (!linkStatus.maildropOn) {
    SendString("PA \r");
  }
}

}  // namespace

// The controller is told only over an open port: the installation screen can end the
// program before any port was present.
void EndProgram() {
  if (ComIsOpen()) SendLeavingFrames();
  FreeScrollback();
  CloseCaptureFile();
  CompleteLogEntryAtEnd();
  ComClose();
  RestoreStartupScreen();
  platform::Halt(0);
}

void ExitHandler() {
  platform::exitProc = previousExitProc;
  CompleteLogEntryAtEnd();
  if (platform::errorAddr.empty()) return;
  // A terminating signal finds the program whole: a controller left in host mode, or in
  // its maildrop session, would not answer the next start's command lines. Before host
  // mode was first entered there is nothing to leave.
  const bool entered = hostModeState.hostMode || hostModeState.dumbTerminal;
  if (platform::endSignal != 0 && ComIsOpen() && entered) SendLeavingFrames();
  if (ComIsOpen()) ComClose();
  ReleaseCaptureFile();
  if (viewer.viewerOpen) CloseViewer();
  RestoreStartupScreen();
}

void InstallExitHandler() {
  previousExitProc = platform::exitProc;
  platform::exitProc = ExitHandler;
}
