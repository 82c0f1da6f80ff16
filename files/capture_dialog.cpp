// ALT-F's dialog: the file's name in the file-name box, and for a file that exists
// already the question whether to append to it or write it anew.
#include "files/capture_dialog.h"

#include "base/ascii.h"
#include "config/settings.h"
#include "files/capture_file.h"
#include "files/file_name_box.h"
#include "platform/pc/console.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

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
