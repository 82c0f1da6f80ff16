// Start-up runs once, in a fixed order: it cannot be left before a serial port is
// present (and, with the controller's answer, before the controller is ready), except
// by ending the program from the installation screen or the silent controller's "Q".
#include "core/startup.h"

#include <cstdio>

#include "base/ascii.h"
#include "config/config_file.h"
#include "config/first_start.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "core/command_line.h"
#include "core/main_loop.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "files/call_list.h"
#include "link/controller_startup.h"
#include "link/receive_path.h"
#include "platform/dos/dos_errors.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/power_on.h"
#include "platform/pc/timer.h"
#include "platform/pc/video.h"
#include "screen/centred_box.h"
#include "screen/date_time.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/port_notice.h"
#include "screen/primitives.h"
#include "scrollback/scrollback_store.h"
#include "serial/com_port.h"
#include "serial/port_flow.h"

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

}  // namespace

void StartUp() {
  platform::ClrScr();
  InstallExitHandler();
  platform::console.checkBreak = false;
  SaveCursorShape();
  screen.startupVideoMode = platform::console.lastMode;
  DetectVideoSegment();
  screen.screenTop = 1;
  settings.videoAccess = 'B';
  settings.cgaSnow = 'n';
  SetDefaultColours();
  const bool loaded = LoadConfiguration();
  if (!loaded) SetBuiltInDefaults();
  // A station folder chosen for the program (-C, or the one made in the data home) that
  // holds no file yet is a new station; the current folder keeps the DOS habit.
  const bool newStation = !loaded && configFile.configError == platform::kFileNotFound &&
                          !commandLine.directory.empty();
  ShowBanner();
  if (newStation) AskOwnCall();
  SetDefaultColours();
  ApplyDeviceOption();
  for (uint8_t port = 1; port <= kComPorts; ++port) {
    ComSetPort(port, settings.comBase[port], settings.comIrq[port]);
  }
  AllocateScrollback();
  platform::console.textAttr = colours.receiveColour;
  platform::ClrScr();
  OpenSerialPort();
  LoadCallList();
  platform::ClrScr();
  DrawTerminalScreen();
  WriteAt(22, 1, colours.blinkColour, " QRX ");
  PlaceCursor(panes.transmitCursor.column, panes.transmitCursor.row);
  BringControllerUp(false, SendExtraCommands);
}

int TelvaraMain() {
  if (!platform::PowerOn()) {
    std::fprintf(stderr, "telvara: %s\n", platform::PowerOnFailure().c_str());
    return 1;
  }
  platform::console.lastMode = platform::BiosGetVideoMode();
  ResetProgram();
  StartUp();
  MainLoop();
}
