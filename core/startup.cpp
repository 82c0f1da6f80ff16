// Start-up runs once, in a fixed order: it cannot be left before a serial port is
// present (and, with the controller's answer, before the controller is ready), except
// by ending the program from the installation screen or the silent controller's "Q".
#include "core/startup.h"

#include <cstdio>

#include "config/config_file.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "core/centred_box.h"
#include "core/command_line.h"
#include "core/keys.h"
#include "core/main_loop.h"
#include "core/program_end.h"
#include "files/call_list.h"
#include "files/capture_file.h"
#include "link/controller_startup.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/power_on.h"
#include "platform/pc/timer.h"
#include "platform/pc/video.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "scrollback/scrollback_store.h"
#include "serial/com_port.h"
#include "serial/port_flow.h"
#include "serial/port_notice.h"

ProgramState program;

void DetectVideoSegment() {
  const uint16_t crtPort = platform::PeekWord(platform::kBiosDataSegment, platform::kCrtPortOffset);
  screen.videoSegment =
      crtPort == platform::kMonoCrtPort ? platform::kMonoSegment : platform::kColourSegment;
}

void ShowBanner() {
  OpenCentredBox();
  WriteAt(25, 12, colours.inputColour, "TELVARA program V 1.15");
  WriteAt(55, 14, colours.blinkColour, " Any key please ");
  WaitKeyOrTimeout(uint16_t(settings.errorDisplayTime * 5u));
  while (platform::KeyPressed()) platform::ReadKey();
  CloseCentredBox();
}

namespace {

// With RTS and CTS, as the controller is wired for host mode, unless the cable lacks them.
void OpenSerialPort() {
  if (ComPresent(settings.comPort)) {
    ComOpen(settings.comPort, settings.baudRate, settings.wordLength, settings.parity,
            settings.stopBits, PortFlow());
    return;
  }
  while (!ComPresent(settings.comPort)) {
    platform::ConsoleWrite(BEL);
    ShowPortNotice(settings.comPort);
    ShowMessage("ERROR: COM" + NumberText(settings.comPort) + " not installed !", 'y');
    InstallationScreen();
  }
}

void ResetRunTimeState() {
  keys.keyScan = 0;
  keys.keyChar = 0;
  linkStatus.lastRxWasCR = false;
  capture.captureOpen = false;
  keys.pendingCount = 0;
  hostModeState.dumbTerminal = false;
  hostModeState.maildropCheck = false;
  linkStatus.maildropOn = false;
  keys.f10Latch = false;
}

}  // namespace

void StartUp() {
  platform::ClrScr();
  InstallExitHandler();
  platform::console.checkBreak = false;
  SaveCursorShape();
  program.startupVideoMode = platform::console.lastMode;
  DetectVideoSegment();
  screen.screenTop = 1;
  settings.videoAccess = 'B';
  settings.cgaSnow = 'n';
  SetDefaultColours();
  if (!LoadConfiguration()) SetBuiltInDefaults();
  ShowBanner();
  SetDefaultColours();
  ApplyDeviceOption();
  for (uint8_t port = 1; port <= kComPorts; ++port) {
    ComSetPort(port, settings.comBase[port], settings.comIrq[port]);
  }
  AllocateScrollback();
  platform::console.textAttr = colours.receiveColour;
  platform::ClrScr();
  OpenSerialPort();
  ResetRunTimeState();
  LoadCallList();
  platform::ClrScr();
  DrawTerminalScreen();
  WriteAt(22, 1, colours.blinkColour, " QRX ");
  PlaceCursor(panes.transmitCursor.column, panes.transmitCursor.row);
  BringControllerUp(false);
}

// Only the start reads the file again: a later wake-up keeps the settings in force,
// perhaps changed on the installation screen without a save.
void BringControllerUp(bool again) {
  hostModeState.tncReady = false;
  for (bool recover = again; !hostModeState.tncReady; recover = true) WakeController(recover);
  platform::Delay(500);
  if (again) {
    SendCommandLines();
  } else {
    SendExtraCommands();
  }
  SetControllerClock();
  platform::Delay(500);
  EnterHostMode();
}

int TelvaraMain() {
  if (!platform::PowerOn()) {
    std::fprintf(stderr, "telvara: %s\n", platform::PowerOnFailure().c_str());
    return 1;
  }
  platform::console.lastMode = platform::BiosGetVideoMode();
  StartUp();
  MainLoop();
}
