// The viewer reads its file one byte at a time and never goes back: Home closes and
// opens again. A line is what lies between line feeds (CR is never part of one), and
// a line too long for a text goes on in the next, so that no byte of the file is lost
// from the screen or from the search. Text goes through console output in the window
// of rows 2 to 23, which wraps and scrolls as the console does.
#include "files/file_viewer.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/scan_codes.h"
#include "config/settings.h"
#include "files/capture_file.h"
#include "files/file_name_box.h"
#include "files/logbook.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "platform/pc/video.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

ViewerState viewer;

void ResetFileViewer() {
  platform::Close(viewer.viewerFile);
  viewer = ViewerState{};
}

namespace {

inline constexpr std::string_view kTitle =
    "File-Viewer PageDown=Next page    \x19=Next Line    HOME=Start of file  ALT-E=End";

inline constexpr unsigned kPageEndPauseMs = 500;
inline constexpr unsigned kLineEndPauseMs = 2000;

namespace textWindow {
inline constexpr uint8_t kLeft = 2, kTop = 2, kRight = 79, kBottom = 23;
}
inline constexpr uint8_t kTitleRow = 24;
inline constexpr uint8_t kStatusRow = 25;
inline constexpr uint8_t kHintColumn = 38;
inline constexpr uint8_t kViewerTop = 25;  // screenTop while the viewer is open

inline constexpr uint8_t kScreenSlot = 2;
namespace seekBox {
inline constexpr uint8_t kSlot = 5;
inline constexpr uint8_t kLeft = 20, kTop = 10, kRight = 60, kBottom = 12;
}  // namespace seekBox

struct CursorPlace {
  uint8_t column, row;
};

CursorPlace HereNow() {
  return {CursorColumn(), CursorRow()};
}

void PutBack(CursorPlace place) {
  PlaceCursor(place.column, place.row);
}

void EndViewing() {
  viewer.viewerKey = KeyCode{0, key::kAltE};
}

bool Leaving() {
  return viewer.viewerKey == KeyCode{ESC, 0} || viewer.viewerKey == KeyCode{0, key::kAltE};
}

void DropWaitingKeys() {
  while (platform::KeyPressed()) platform::ReadKey();
}

// Output into the text window again, from where the cursor stands (a box or a message
// left the console's window elsewhere).
void EnterTextWindow() {
  const CursorPlace here = HereNow();
  platform::Window(textWindow::kLeft, textWindow::kTop, textWindow::kRight, textWindow::kBottom);
  PutBack(here);
}

void ClearTextWindow() {
  platform::console.textAttr = colours.inputColour;
  platform::Window(textWindow::kLeft, textWindow::kTop, textWindow::kRight, textWindow::kBottom);
  platform::ClrScr();
}

// Cell by cell, so that a text reaching the window's right edge on a row below it
// never scrolls the window.
void WriteRow(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text) {
  const CursorPlace here = HereNow();
  platform::console.textAttr = attribute;
  PlaceCursor(column, row);
  WriteInPlace(text);
  PutBack(here);
}

void NewLine() {
  platform::ConsoleWrite(CR);
  platform::ConsoleWrite(LF);
}

uint8_t UpperLetter(uint8_t b) {
  return b >= 'a' && b <= 'z' ? uint8_t(b - 'a' + 'A') : b;
}

// The next line of the file into line; false when a read failed. A line ends after an
// LF, at the end of the file, or where one more byte would not fit once its TABs are
// expanded: that byte begins the next line.
bool AssembleLine(Text& line, bool upperCase) {
  platform::ByteFile& f = viewer.viewerFile;
  line.clear();
  std::size_t width = 0;
  while (!platform::Eof(f)) {
    uint8_t b = 0;
    if (platform::Read(f, b) != 0) return false;
    if (b == LF) return true;
    if (b == CR) continue;
    const std::size_t w = b == TAB ? kTabWidth - width % kTabWidth : 1;
    if (width + w > Text::capacity) {
      platform::Seek(f, platform::FilePos(f) - 1);
      return true;
    }
    width += w;
    line += char(upperCase ? UpperLetter(b) : b);
  }
  return true;
}

void ShowEndOfFile() {
  NewLine();
  platform::console.textAttr = colours.errorColour;
  platform::ConsoleWrite("End of the file: " + viewer.viewerName);
}

void EndOfFileReached(unsigned pauseMs) {
  ShowEndOfFile();
  platform::console.textAttr = colours.receiveColour;
  platform::Delay(pauseMs);
  DropWaitingKeys();
  viewer.viewerAtEnd = true;
}

void ViewerReadError() {
  ShowMessage("READ ERROR in the file " + viewer.viewerName + " !", 'y');
  DrawStatusLine();
  CloseViewer();
  EndViewing();
}

// The rows a line takes in the text window.
int RowsOf(const Text& line) {
  const int width = textWindow::kRight - textWindow::kLeft + 1;
  return std::max(1, int((line.size() + width - 1) / width));
}

// A line that fills its last row to the window's edge leaves the cursor there, not on
// the row below: the line feed before the next line, or the end, takes it down.
void WriteLine(std::string_view line) {
  if (line.empty()) return;
  platform::ConsoleWrite(line.substr(0, line.size() - 1));
  if (CursorColumn() == textWindow::kRight) {
    WriteInPlace(line.substr(line.size() - 1));
  } else {
    platform::ConsoleWrite(line.substr(line.size() - 1));
  }
}

// The next line as the viewer shows it; false when its read failed.
bool NextFileLine(Text& line) {
  const bool read = AssembleLine(line, false);
  ExpandTabs(line);
  return read;
}

void ShowLine(const Text& line) {
  NewLine();
  WriteLine(line.view());
}

// The common start of PgDn and Down: false when there is nothing to show.
bool ReadyToShow() {
  if (!viewer.viewerOpen) return false;
  if (!viewer.viewerAtEnd) return true;
  CloseViewer();
  EndViewing();
  return false;
}

// A line that would scroll the window is left for the next page, so that no line
// scrolls off unseen; a page holds 21 rows of lines.
void NextPage() {
  if (!ReadyToShow()) return;
  ClearTextWindow();
  platform::ByteFile& f = viewer.viewerFile;
  bool read = true;
  for (;;) {
    const uint64_t start = platform::FilePos(f);
    Text line;
    read = NextFileLine(line);
    if (read && CursorRow() + RowsOf(line) > textWindow::kBottom) {
      platform::Seek(f, start);
      break;
    }
    ShowLine(line);
    if (!read || platform::Eof(f) || CursorRow() == textWindow::kBottom) break;
  }
  if (platform::Eof(f)) EndOfFileReached(kPageEndPauseMs);
  if (!read) ViewerReadError();
}

void NextLine() {
  if (!ReadyToShow()) return;
  EnterTextWindow();
  platform::console.textAttr = colours.inputColour;
  Text line;
  const bool read = NextFileLine(line);
  ShowLine(line);
  if (platform::Eof(viewer.viewerFile)) EndOfFileReached(kLineEndPauseMs);
  if (!read) ViewerReadError();
}

// The first page after the file has opened; the screen is saved already.
void ShowFirstPage() {
  screen.screenTop = kViewerTop;
  WriteRow(2, kTitleRow, colours.receiveColour, kTitle);
  ClearTextWindow();
  viewer.viewerOpen = true;
  NextPage();
}

void ReopenViewer() {
  viewer.viewerAtEnd = false;
  if (platform::ResetReadOnly(viewer.viewerFile) != 0) {
    ShowMessage("Error: File: " + viewer.viewerName + " NOT FOUND !!", 'y');
    return;
  }
  ShowFirstPage();
}

// The search text from its box, upper case; empty for none.
Text AskSearchText() {
  SaveRect(seekBox::kSlot, seekBox::kLeft, seekBox::kTop, seekBox::kRight, seekBox::kBottom);
  platform::console.textAttr = colours.status1Colour;
  DrawFrame(seekBox::kLeft, seekBox::kTop, seekBox::kRight, seekBox::kBottom);
  platform::ConsoleWrite(" Seek for:");
  platform::ConsoleWrite("  >");
  Text wanted;
  ReadLine(wanted);
  HideCursor();
  RestoreRect(seekBox::kSlot, seekBox::kLeft, seekBox::kTop, seekBox::kRight, seekBox::kBottom);
  return wanted;
}

// Lists the matching lines, waiting for a key after each until ALT-A lets the rest run
// through; ESC stops the listing where it stands.
void ListMatches(const Text& wanted) {
  Text line;
  while (!platform::Eof(viewer.viewerFile)) {
    if (!AssembleLine(line, true)) {
      ViewerReadError();
      return;
    }
    if (!line.contains(wanted)) continue;
    WriteLine(line.view());
    NewLine();
    if (viewer.viewerKey == KeyCode{0, key::kAltA}) continue;
    viewer.viewerKey = ReadWholeKey();
    if (viewer.viewerKey == KeyCode{ESC, 0}) return;
  }
  WriteRow(kHintColumn, kStatusRow, colours.errorColour, " ALT-F=Find");
  ShowEndOfFile();
  DropWaitingKeys();
  viewer.viewerAtEnd = true;
}

void SearchFile() {
  if (!viewer.viewerOpen) return;
  const CursorPlace here = HereNow();
  WriteRow(2, kTitleRow, colours.inputColour, std::string(kTitle.size(), ' '));
  viewer.viewerKey = KeyCode{};
  const Text wanted = AskSearchText();
  if (wanted.empty()) {
    platform::console.textAttr = colours.receiveColour;
    PutBack(here);
    EnterTextWindow();
    return;
  }
  WriteRow(kHintColumn, kStatusRow, colours.errorColour, " Alt-A=All ");
  ClearTextWindow();
  platform::Seek(viewer.viewerFile, 0);
  viewer.viewerAtEnd = false;
  ListMatches(wanted);
}

void ViewerKeyLoop(bool searchable) {
  do {
    viewer.viewerKey = ReadWholeKey();
    if (viewer.viewerKey.ch != 0) continue;
    switch (viewer.viewerKey.scan) {
      case key::kPgDn:
        NextPage();
        break;
      case key::kDown:
        NextLine();
        break;
      case key::kHome:
        CloseViewer();
        ReopenViewer();
        break;
      case key::kAltF:
        if (searchable) SearchFile();
        break;
    }
  } while (!Leaving());
}

// ALT-V's name; false when none was given. The box goes as soon as the name is read,
// so that the screen the viewer saves and gives back is the one from before ALT-V.
bool AskViewerName() {
  CloseCaptureFile();
  FileNameBox("     VIEW-File or RETURN for None:", "     >");
  if (fileNameBox.fileName.empty()) return false;
  viewer.viewerName = fileNameBox.fileName;
  CloseFileNameBox();
  return true;
}

}  // namespace

void FileViewer(int mode) {
  const CursorPlace start = HereNow();
  if (mode == kViewAsk && !AskViewerName()) return;
  if (mode == kViewLogbook) viewer.viewerName = kLogFileName;
  viewer.viewerAtEnd = false;
  platform::Assign(viewer.viewerFile, viewer.viewerName);
  if (platform::ResetReadOnly(viewer.viewerFile) != 0) {
    ShowMessage("Error :  File: " + viewer.viewerName + " NOT FOUND !!", 'y');
    PutBack(start);
    return;
  }
  viewer.viewerName = platform::FullPath(viewer.viewerName);
  SaveRect(kScreenSlot, 1, 1, platform::kColumns, screen.screenRows);
  HideCursor();
  ShowFirstPage();
  ViewerKeyLoop(mode == kViewLogbook);
  CloseViewer();
  viewer.viewerKey = KeyCode{};
  DrawStatusLine();
  PutBack(start);
  ShowCursor();
}

void CloseViewer() {
  if (!viewer.viewerOpen) return;
  platform::Close(viewer.viewerFile);
  platform::console.textAttr = colours.receiveColour;
  screen.screenTop = 1;
  viewer.viewerOpen = false;
  RestoreRect(kScreenSlot, 1, 1, platform::kColumns, screen.screenRows);
}
