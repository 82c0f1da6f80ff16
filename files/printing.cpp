// Printing reads the file one byte at a time and looks at the keyboard after each byte,
// so ESC stops it at once. A print job ends with CR LF CR and is then completed on
// LPT1 (a print command ends there), before the messages, so that a printer that fails
// at the very end is told as a printer error and the job is never called ready.
#include "files/printing.h"

#include "base/ascii.h"
#include "config/settings.h"
#include "files/file_name_box.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/printer.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

namespace {

struct PrintState {
  platform::ByteFile printFile;
  int printError = 0;  // the first failed printer write of the job
  int readError = 0;   // the last read from printFile
  KeyCode stopKey;     // the last key read while printing
};
PrintState printing;

bool StopAsked() {
  return printing.stopKey == KeyCode{ESC, 0};
}

void TakeWaitingKeys() {
  while (platform::KeyPressed()) printing.stopKey = ReadWholeKey();
}

// An empty file has nothing to read and is printed at once; only a read that fails
// inside the file is a read error.
void PrintBytes() {
  while (!platform::Eof(printing.printFile) && printing.printError == 0 &&
         printing.readError == 0 && !StopAsked()) {
    uint8_t byte = 0;
    printing.readError = platform::Read(printing.printFile, byte);
    if (printing.readError == 0) PrintChar(byte);
    TakeWaitingKeys();
  }
}

void EndJob() {
  PrintChar(CR);
  PrintChar(LF);
  PrintChar(CR);
  const int ended = platform::EndPrintJob();
  if (printing.printError == 0) printing.printError = ended;
}

void ShowOutcome(const Text& name) {
  if (printing.printError != 0) ShowMessage("Print ERROR ! Test the printer!", 'y');
  if (printing.readError != 0) ShowMessage("ERROR while reading the file: " + name + " !", 'y');
  if (platform::Eof(printing.printFile) && printing.readError == 0 && printing.printError == 0) {
    ShowMessage("Printing of file: " + name + " is ready !", 'n');
  }
  if (StopAsked()) ShowMessage("Printing stopped with  ESC !!", 'y');
}

}  // namespace

void PrintChar(uint8_t byte) {
  if (printing.printError == 0) printing.printError = platform::PrinterWrite(byte);
}

void PrintFileCommand() {
  FileNameBox("      File to print or RETURN for none:", "      >");
  const Text& name = fileNameBox.fileName;
  if (name.empty()) return;
  platform::Assign(printing.printFile, name);
  if (platform::ResetReadOnly(printing.printFile) != 0) {
    HideCursor();
    platform::console.textAttr = colours.receiveColour;
    CloseFileNameBox();
    ShowMessage("Error: File: " + name + " NOT FOUND !!", 'y');
    ShowCursor();
    return;
  }
  CloseFileNameBox();
  ShowMessage("Printing file " + name + " !  To stop use ESC !!", 'n');
  printing.printError = 0;
  printing.readError = 0;
  printing.stopKey = KeyCode{};
  PrintBytes();
  EndJob();
  ShowOutcome(name);
  DrawStatusLine();
  platform::Close(printing.printFile);
}
