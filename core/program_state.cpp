#include "core/program_state.h"

#include "config/installation_screen.h"
#include "core/program_end.h"
#include "files/capture_file.h"
#include "files/logbook.h"
#include "link/controller_startup.h"
#include "link/received_text.h"
#include "link/status_decoder.h"
#include "screen/leave_program.h"
#include "scrollback/scrollback_store.h"

void JoinFloors() {
  JoinReceivedText(StoreScrollbackChar);
  JoinReceivedText(CaptureChar);
  JoinStatusPoll(LogbookPoll);
  JoinProgramEnd(EndProgram);
  JoinControllerConfiguration(ConfigureSilentController);
}
