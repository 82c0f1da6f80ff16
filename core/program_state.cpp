#include "core/program_state.h"

#include "files/capture_file.h"
#include "link/received_text.h"
#include "scrollback/scrollback_store.h"

void JoinFloors() {
  JoinReceivedText(StoreScrollbackChar);
  JoinReceivedText(CaptureChar);
}
