#include "core/program_state.h"

#include "config/config_file.h"
#include "config/input_fields.h"
#include "config/installation_screen.h"
#include "config/settings.h"
#include "core/program_end.h"
#include "files/call_list.h"
#include "files/capture_file.h"
#include "files/file_name_box.h"
#include "files/file_viewer.h"
#include "files/logbook.h"
#include "link/controller_startup.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "link/received_text.h"
#include "link/status_decoder.h"
#include "screen/keys.h"
#include "screen/leave_program.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scrollback/scrollback_store.h"
#include "serial/com_port.h"

namespace {

// The scrollback store and the capture file take received text, the logbook follows
// the status polls, the floors below end the program through its orderly end, and a
// silent controller's key opens the installation screen.
void JoinFloors() {
  JoinReceivedText(StoreScrollbackChar);
  JoinReceivedText(CaptureChar);
  JoinStatusPoll(LogbookPoll);
  JoinProgramEnd(EndProgram);
  JoinControllerConfiguration(ConfigureSilentController);
}

}  // namespace

// Files are closed without a word and memory given back: at start-up there are none.
void ResetProgram() {
  ResetSettings();
  ResetScreen();
  ResetPanes();
  ResetKeys();
  ResetComPort();
  ResetLinkState();
  ResetOperatingModes();
  ResetReceivePath();
  ResetLineWatch();
  ResetStatusLine();
  ResetInputFields();
  ResetCallList();
  ResetInstallation();
  ResetConfigFile();
  ResetLogbook();
  ResetCapture();
  ResetFileNameBox();
  ResetScrollback();
  ResetFileViewer();
  JoinFloors();
}
