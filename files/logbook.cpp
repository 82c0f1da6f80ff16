// A logbook entry is one line written in two halves: the start when the status poll
// finds the link connected with the partner's call known, the end when it finds the
// link back in standby. Each half goes to the disk as it is written, so an entry left
// open by an end without completion is still on disk; the program's end completes it.
//
// Before an entry starts, a file whose last line has no line end (an entry cut short by
// a crash, a hand edit) gets one, so entries never run together. A logbook that cannot
// be written is reported once per contact, and an entry is marked open only once its
// first half is on disk.
#include "files/logbook.h"

#include <string>

#include "base/ascii.h"
#include "config/settings.h"
#include "files/adif.h"
#include "files/file_viewer.h"
#include "link/alerts.h"
#include "link/link_state.h"
#include "platform/pc/console.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

LogbookState logbook;

namespace {

inline constexpr std::size_t kCallWidth = 8;

namespace infoBox {
inline constexpr uint8_t kSlot = 2;
inline constexpr uint8_t kLeft = 17, kTop = 10, kRight = 64, kBottom = 12;
}  // namespace infoBox

void ReportLogbookError(std::string_view name) {
  if (logbook.logFailed) return;
  logbook.logFailed = true;
  Alert("P");
  ShowMessage("ERROR: logbook " + Text(name) + " cannot be written !", 'y');
}

// A control byte in a call or an info text would break the one line of the entry
// (LF) or end the text file for every DOS reader and for the next append (Ctrl-Z).
std::string LogText(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (uint8_t(c) < ' ' && c != char(TAB)) c = ' ';
  }
  return line;
}

// True when the file is empty or its last byte ends a line.
bool LastLineEnded(std::string_view name) {
  platform::ByteFile file;
  platform::Assign(file, name);
  if (platform::Reset(file) != 0) return true;
  uint8_t last = LF;
  const uint64_t size = platform::FileSize(file);
  if (size > 0 && platform::Seek(file, size - 1) == 0) platform::Read(file, last);
  platform::Close(file);
  return last == LF;
}

// Opens the file to append to it, creating it when missing (created tells), with its
// last line ended; the IOResult code.
int OpenForAppending(platform::TextFile& file, std::string_view name, bool& created) {
  platform::Assign(file, name);
  int result = platform::Append(file);
  created = result == platform::kFileNotFound;
  if (created) result = platform::Rewrite(file);
  if (result == 0 && !created && !LastLineEnded(name)) result = platform::Write(file, "\r\n");
  if (result != 0) platform::Close(file);
  return result;
}

void AppendAdifRecord() {
  const platform::UtcDateTime end = platform::GetUtcDateTime();
  platform::TextFile adi;
  bool created = false;
  int result = OpenForAppending(adi, kAdifFileName, created);
  if (result == 0 && created) result = platform::Write(adi, AdifHeader(end));
  if (result == 0) {
    result = platform::Write(
        adi, AdifRecord({linkStatus.partnerCall, logbook.logMode, logbook.logStartUtc, end,
                         logbook.logInfo, settings.myCall}));
  }
  const int closed = platform::Close(adi);
  if (result == 0) result = closed;
  if (result != 0) ReportLogbookError(kAdifFileName);
}

}  // namespace

// The mode letter must be known: a status naming no mode leaves the link connected
// with the family 0, which is no letter for the line.
void OpenLogEntry() {
  if (linkStatus.linkState != LinkState::kConnected || logbook.logEntryOpen) return;
  const ModeFamily mode = linkStatus.modeFamily;
  if ((mode != 'P' && mode != 'A') || logbook.logFailed) return;
  bool created = false;
  int result = OpenForAppending(logbook.logFile, kLogFileName, created);
  logbook.logDate = DateText();
  std::string call = LogText(linkStatus.partnerCall);
  if (call.size() < kCallWidth) call.resize(kCallWidth, ' ');
  if (result == 0) {
    result = platform::Write(logbook.logFile, call + "  " + mode + "  " + logbook.logDate.str() +
                                                  "  " + statusState.timeNow.str());
    if (result != 0) platform::Close(logbook.logFile);
  }
  if (result != 0) {
    ReportLogbookError(kLogFileName);
    return;
  }
  logbook.logMode = mode;
  logbook.logStartUtc = platform::GetUtcDateTime();
  logbook.logEntryOpen = true;
}

void CloseLogEntry() {
  int result = platform::WriteLn(
      logbook.logFile, "..." + statusState.timeNow.str() + "  " + LogText(logbook.logInfo));
  const int closed = platform::Close(logbook.logFile);
  if (result == 0) result = closed;
  if (result != 0) ReportLogbookError(kLogFileName);
  AppendAdifRecord();
  logbook.logEntryOpen = false;
  logbook.logInfo.clear();
  linkStatus.partnerCall.clear();
}

void LogbookPoll() {
  if (settings.diskLog == "ON" && !linkStatus.partnerCall.empty()) OpenLogEntry();
  if (linkStatus.linkState != LinkState::kStandby) return;
  if (logbook.logEntryOpen) CloseLogEntry();
  logbook.logFailed = false;
}

// Nobody is left to read a message at the end: a failure counts as reported.
void CompleteLogEntryAtEnd() {
  if (!logbook.logEntryOpen) return;
  statusState.timeNow = TimeText();
  logbook.logFailed = true;
  CloseLogEntry();
}

void AskLogInfo() {
  Text answer;
  const uint8_t column = CursorColumn(), row = CursorRow();
  if (linkStatus.linkState != LinkState::kConnected || settings.diskLog == "OFF") {
    ShowMessage("Only when connected and disklog ON", 'y');
    return;
  }
  platform::console.textAttr = colours.inputColour;
  SaveRect(infoBox::kSlot, infoBox::kLeft, infoBox::kTop, infoBox::kRight, infoBox::kBottom);
  DrawFrame(infoBox::kLeft, infoBox::kTop, infoBox::kRight, infoBox::kBottom);
  platform::ConsoleWrite("Log info: ");
  ReadLine(answer);
  if (answer.empty()) platform::console.textAttr = colours.receiveColour;
  RestoreRect(infoBox::kSlot, infoBox::kLeft, infoBox::kTop, infoBox::kRight, infoBox::kBottom);
  if (!answer.empty()) logbook.logInfo = answer;
  PlaceCursor(column, row);
}

// The header is written cell by cell: console output reaching column 79 from below the
// current window (the transmit pane's) would scroll that pane.
void ViewLogbook() {
  if (settings.diskLog != "ON") return;
  HideCursor();
  platform::console.textAttr = colours.errorColour;
  PlaceCursor(2, 25);
  WriteInPlace("                Logbook from disk   Alt-F=Find   Esc=Exit                     ");
  FileViewer(kViewLogbook);
}
