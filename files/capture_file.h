// The receive capture file: while it is open, every byte the receive pane shows is also
// written to it. ALT-F opens it (capture_dialog) and closes it; the scrollback viewer
// saves through it.
#pragma once

#include <cstdint>

#include "platform/dos/dos_files.h"

struct CaptureState {
  platform::ByteFile captureFile;
  bool captureOpen = false;
  // Where this capture began in the file: a BS never steps back into what was there.
  uint64_t captureStart = 0;
};
extern CaptureState capture;

void CloseCaptureFile();
void CaptureChar(uint8_t c);
// The exit handler's close after a run-time failure: no message and no wait, since the
// screen is reset right after; every byte is in the file already.
void ReleaseCaptureFile();

// Closes the file without a word and forgets it.
void ResetCapture();
