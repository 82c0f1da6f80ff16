// The disk logbook "TELVARA.LOG": one line per contact, written in two halves from the
// status poll (the start when the link is seen connected with a partner call known, the
// end back in standby), plus one ADIF record per completed entry in "TELVARA.ADI",
// with the rig's frequency at the start when a rig is connected.
#pragma once

#include <string_view>

#include "base/text.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/timer.h"

inline constexpr std::string_view kLogFileName = "TELVARA.LOG";

struct LogbookState {
  platform::TextFile logFile;
  bool logEntryOpen = false;
  Text logInfo;         // ALT-I's text, empty at start and after each entry
  PString<10> logDate;  // DD.MM.YYYY of the entry's start
  // Of the entry being written: its first half, where its line begins in the file, and
  // what its ADIF record needs.
  PString<10> logCall;
  PString<5> logTime;
  uint64_t logLineStart = 0;
  char logMode = 0;
  PString<10> logSelcall;  // AMTOR: the partner's SELCALL the entry started with
  platform::UtcDateTime logStartUtc{};
  uint64_t logFrequencyHz = 0;  // the rig's at the start, 0 when not known
  // A failure of this contact has been reported; cleared back in standby.
  bool logFailed = false;
  // The rig's silence has been said; cleared when it answers again.
  bool rigSilenceShown = false;
};
extern LogbookState logbook;
void ResetLogbook();

void OpenLogEntry();
void CloseLogEntry();
// The logbook's part of the status poll.
void LogbookPoll();
// Completes an open entry with the time of the program's end, without a message.
void CompleteLogEntryAtEnd();
void AskLogInfo();
// ALT-L: TELVARA.LOG in the file viewer with its search, when the disk log is on.
void ViewLogbook();
