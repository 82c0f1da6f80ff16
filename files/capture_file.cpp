// Each byte goes to the file as it is captured (the platform writes unbuffered), so a
// kill or a hang-up loses nothing that was received; a failing write closes the file
// and keeps what was written before. A BS moves the write position back without
// shortening the file: the byte stays until the next one overwrites it. Like the pane,
// it never takes back a line end.
#include "files/capture_file.h"

#include "base/ascii.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

CaptureState capture;

namespace {

void ShowWriteFailure() {
  HideCursor();
  const uint8_t column = CursorColumn(), row = CursorRow();
  Alert("P");
  ShowMessage("ERROR: Writing in the receive file!!", 'y');
  PlaceCursor(column, row);
  WaitKeyOrTimeout(settings.errorDisplayTime);
  CloseCaptureFile();
  ShowCursor();
}

// A BS takes back what the pane takes back: never a line end, which the pane's cursor
// cannot go back over, and never a byte from before this capture.
void StepBackOverLastByte(platform::ByteFile& file) {
  const uint64_t position = platform::FilePos(file);
  if (position <= capture.captureStart || platform::Seek(file, position - 1) != 0) return;
  uint8_t last = 0;
  if (platform::Read(file, last) != 0 || last == CR || last == LF) {
    platform::Seek(file, position);
    return;
  }
  platform::Seek(file, position - 1);
}

}  // namespace

void CloseCaptureFile() {
  if (!capture.captureOpen) return;
  if (platform::Close(capture.captureFile) != 0) {
    Alert("P");
    ShowMessage("Error: Closing the receive file", 'y');
  } else {
    ShowMessage("Receive file is closed!!", 'n');
  }
  capture.captureOpen = false;
  WaitKeyOrTimeout(settings.errorDisplayTime);
  DrawStatusLine();
}

void CaptureChar(uint8_t c) {
  if (!capture.captureOpen || c == SUB) return;
  platform::ByteFile& file = capture.captureFile;
  if (c == BS) {
    StepBackOverLastByte(file);
    return;
  }
  if (platform::Write(file, c) != 0) ShowWriteFailure();
}

void ReleaseCaptureFile() {
  if (!capture.captureOpen) return;
  platform::Close(capture.captureFile);
  capture.captureOpen = false;
}

void ResetCapture() {
  ReleaseCaptureFile();
  capture = CaptureState{};
}
