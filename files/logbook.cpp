// A logbook entry is one line written in two halves: the start when the status poll
// finds the link connected with the partner's call known, the end when it finds the
// link back in standby. Each half goes to the disk as it is written, so an entry left
// open by an end without completion is still on disk; the program's end completes it.
//
// Before an entry starts, a file whose last line has no line end (an entry cut short by
// a crash, a hand edit) gets one, so entries never run together. A logbook that cannot
// be written is reported once per contact, and an entry is marked open only once its
// first half is on disk.
//
// The line and the ADIF record name the same station: the partner's call as it stands
// at the end, so a call corrected with ALT-K during the contact replaces the one the
// first half was written with. In AMTOR the controller names the partner by its
// SELCALL, which is no callsign (a callsign always holds a digit); the ADIF record
// needs the callsign, so the end of an AMTOR contact asks for it when none was given,
// and the SELCALL goes into the record's comment.
#include "files/logbook.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "config/settings.h"
#include "files/adif.h"
#include "files/call_list.h"
#include "files/file_viewer.h"
#include "link/alerts.h"
#include "link/link_state.h"
#include "platform/pc/console.h"
#include "platform/pc/rig.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

LogbookState logbook;

void ResetLogbook() {
  logbook = LogbookState{};
}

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

bool IsCallsign(std::string_view call) {
  return std::any_of(call.begin(), call.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string AdifComment() {
  std::string comment(logbook.logInfo.view());
  if (logbook.logSelcall.empty()) return comment;
  if (!comment.empty()) comment += ' ';
  return comment + "SELCALL " + logbook.logSelcall.str();
}

void AppendAdifRecord(std::string_view call) {
  const platform::UtcDateTime end = platform::GetUtcDateTime();
  const std::string comment = AdifComment();
  platform::TextFile adi;
  bool created = false;
  int result = OpenForAppending(adi, kAdifFileName, created);
  if (result == 0 && created) result = platform::Write(adi, AdifHeader(end));
  if (result == 0) {
    result = platform::Write(
        adi, AdifRecord({logbook.logMode == 'A' && !IsCallsign(call) ? "" : call, logbook.logMode,
                         logbook.logStartUtc, end, comment, settings.myCall,
                         logbook.logFrequencyHz}));
  }
  const int closed = platform::Close(adi);
  if (result == 0) result = closed;
  if (result != 0) ReportLogbookError(kAdifFileName);
}

std::string FirstHalf(std::string_view call) {
  std::string padded = LogText(call);
  if (padded.size() < kCallWidth) padded.resize(kCallWidth, ' ');
  return padded + "  " + logbook.logMode + "  " + logbook.logDate.str() + "  " +
         logbook.logTime.str();
}

// The size of the file, 0 when it cannot be read.
uint64_t LogFileSize() {
  platform::ByteFile file;
  platform::Assign(file, kLogFileName);
  if (platform::ResetReadOnly(file) != 0) return 0;
  const uint64_t size = platform::FileSize(file);
  platform::Close(file);
  return size;
}

// Writes the whole line anew from where the entry began.
int RewriteLine(std::string_view line) {
  platform::ByteFile file;
  platform::Assign(file, kLogFileName);
  int result = platform::Reset(file);
  if (result == 0) result = platform::Seek(file, logbook.logLineStart);
  for (size_t i = 0; result == 0 && i < line.size(); ++i) {
    result = platform::Write(file, uint8_t(line[i]));
  }
  if (result == 0) result = platform::Truncate(file);
  const int closed = platform::Close(file);
  return result != 0 ? result : closed;
}

// The end of an AMTOR contact whose partner is known only by the SELCALL asks for the
// callsign in ALT-K's box, and leaves the screen as the poll found it.
void AskAmtorCallsign() {
  if (logbook.logMode != 'A' || IsCallsign(linkStatus.partnerCall)) return;
  const uint8_t column = CursorColumn(), row = CursorRow();
  const uint8_t attr = platform::console.textAttr;
  EditPartnerCall();
  platform::console.textAttr = attr;
  PlaceCursor(column, row);
}

// The rig is asked once per contact, which its time limit keeps short when it is silent;
// its silence is said once, until it answers again.
void NoteRigFrequency() {
  const platform::RigReading reading = platform::ReadRigFrequency();
  const bool known = reading.answer == platform::RigAnswer::kFrequency;
  logbook.logFrequencyHz = known ? reading.frequencyHz : 0;
  if (reading.answer != platform::RigAnswer::kSilent) {
    logbook.rigSilenceShown = false;
  } else if (!logbook.rigSilenceShown) {
    logbook.rigSilenceShown = true;
    ShowMessage("NOTICE: the rig does not answer, no frequency in the log", 'n');
  }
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
  logbook.logTime = statusState.timeNow;
  logbook.logMode = mode;
  logbook.logCall = linkStatus.partnerCall;
  const std::string firstHalf = FirstHalf(logbook.logCall);
  if (result == 0) {
    result = platform::Write(logbook.logFile, firstHalf);
    if (result != 0) platform::Close(logbook.logFile);
  }
  if (result != 0) {
    ReportLogbookError(kLogFileName);
    return;
  }
  logbook.logLineStart = LogFileSize() - firstHalf.size();
  logbook.logSelcall.clear();
  if (mode == 'A' && !IsCallsign(logbook.logCall)) logbook.logSelcall = logbook.logCall;
  logbook.logStartUtc = platform::GetUtcDateTime();
  logbook.logEntryOpen = true;
  NoteRigFrequency();
}

void CloseLogEntry() {
  const PString<10> call =
      linkStatus.partnerCall.empty() ? logbook.logCall : linkStatus.partnerCall;
  const std::string secondHalf =
      "..." + statusState.timeNow.str() + "  " + LogText(logbook.logInfo);
  int result = 0;
  if (call == logbook.logCall) {
    result = platform::WriteLn(logbook.logFile, secondHalf);
    const int closed = platform::Close(logbook.logFile);
    if (result == 0) result = closed;
  } else {
    platform::Close(logbook.logFile);
    result = RewriteLine(FirstHalf(call) + secondHalf + "\r\n");
  }
  if (result != 0) ReportLogbookError(kLogFileName);
  AppendAdifRecord(call);
  logbook.logEntryOpen = false;
  logbook.logInfo.clear();
  linkStatus.partnerCall.clear();
}

void LogbookPoll() {
  if (settings.diskLog == "ON" && !linkStatus.partnerCall.empty()) OpenLogEntry();
  if (linkStatus.linkState != LinkState::kStandby) return;
  if (logbook.logEntryOpen) {
    AskAmtorCallsign();
    CloseLogEntry();
  }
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
