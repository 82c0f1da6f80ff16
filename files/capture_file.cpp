// Each byte goes to the file as it is captured (the platform writes unbuffered), so a
// kill or a hang-up loses nothing that was received; a failing write closes the file
// and keeps what was written before. A BS moves the write position back without
// shortening the file: the byte stays until the next one overwrites it. Like the pane,
// it never takes back a line end.
#include "files/capture_file.h"

#include "base/ascii.h"
#include "config/settings.h"
#include "files/file_name_box.h"
#include "link/alerts.h"
#include "platform/pc/console.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

CaptureState capture;

namespace {

inline constexpr uint8_t kAskColumn = 12, kAskRow = 13;

// The answer to the append question: 'Y' appends, ESC cancels, any other key (an
// extended key read whole) overwrites.
uint8_t AskAppend() {
  HideCursor();
  WriteAt(kAskColumn, kAskRow, colours.inputColour,
          "**** File exist already. Append to file ? (y/n)");
  const KeyCode key = ReadWholeKey();
  ShowCursor();
  return key.ch == 'y' ? 'Y' : key.ch;
}

// The open's result code; nothing is open afterwards when the operator cancelled.
int OpenNamedFile(bool& cancelled) {
  platform::ByteFile& file = capture.captureFile;
  platform::Assign(file, fileNameBox.fileName);
  cancelled = false;
  if (platform::Reset(file) != 0) return platform::Rewrite(file);
  const uint8_t answer = AskAppend();
  PlaceCursor(fileNameBox.cursorColumn, fileNameBox.cursorRow);
  if (answer == ESC) {
    cancelled = true;
    platform::Close(file);
    return 0;
  }
  if (answer == 'Y') return platform::Seek(file, platform::FileSize(file));
  return platform::Rewrite(file);
}

void ShowOpenFailure() {
  HideCursor();
  platform::console.textAttr = colours.receiveColour;
  CloseFileNameBox();
  ShowMessage("Error: Receive file cannot be opened !", 'y');
  ShowCursor();
}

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

void OpenCaptureFile() {
  FileNameBox("            Name of receive file (Return = None):", "            >");
  if (fileNameBox.fileName.empty()) return;
  bool cancelled;
  const int result = OpenNamedFile(cancelled);
  if (cancelled) {
    platform::console.textAttr = colours.receiveColour;
    CloseFileNameBox();
    return;
  }
  if (result != 0) {
    ShowOpenFailure();
    return;
  }
  capture.captureOpen = true;
  capture.captureStart = platform::FilePos(capture.captureFile);
  CloseFileNameBox();
  ShowMessage("Receive file opened!  END with ALT-F !!", 'n');
  DrawStatusLine();
  PlaceCursor(fileNameBox.cursorColumn, fileNameBox.cursorRow);
}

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
