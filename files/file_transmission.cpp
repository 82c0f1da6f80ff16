// The loop reads up to 79 bytes a pass, shows each in the transmit pane and hands the
// piece to the controller as one whole data frame, escaped like every frame body, so
// that the controller never takes the text for framing; during the maildrop check the
// controller is in command mode and gets the bytes alone. The text ends at the file's
// end or at a Ctrl-Z, the end of a DOS text file, which on the air would turn a PACTOR
// link over (the operator is told when the file went on after it); a 04h, which would
// end the link, is left out. Line breaks that the transmit pane queues go in before
// the next byte of the file, so the text on the air breaks where the pane does. A line that ends in LF alone, as Linux editors write
// them, goes out with the CR that a DOS text's line end gives, and one that ends in CR
// alone is shown with the LF that takes the pane to a new row (an LF is never sent).
#include "files/file_transmission.h"

#include <algorithm>

#include "base/ascii.h"
#include "files/capture_file.h"
#include "files/file_name_box.h"
#include "files/send_progress.h"
#include "link/alerts.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/date_time.h"
#include "screen/keys.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "serial/com_port.h"

namespace {

inline constexpr unsigned kWordOutPauseMs = 1000;
// A chunk takes 12 s on the air at AMTOR's 6.7 characters a second, and the controller
// holds its acknowledgement while its buffer is busy: 512 bytes and a chunk drain in
// 90 s at that rate. Two minutes without one is a controller that takes nothing.
inline constexpr uint64_t kAckTimeLimitMs = 120'000;
inline constexpr uint64_t kProgressEveryMs = 1000;

using Chunk = PString<kDataFrameText>;

platform::ByteFile sendFile;
bool ctrlZRead = false;
bool lastFileByteWasCr = false;
bool lfOwed = false;  // a line end of CR or LF alone: its CR is taken, the LF comes next

uint32_t acksAtStart = 0;  // the controller's acknowledgements before the file
uint32_t chunksSent = 0;
uint64_t progressDueMs = 0;

bool SendFileAtEnd() {
  return !lfOwed && (ctrlZRead || platform::Eof(sendFile));
}

// The controller no longer sends for us: the other station has the transmitter, or,
// outside the maildrop check, the link is gone (the receive path's link message sets
// standby, and no status answer comes while the loop runs). Nor does a device that has
// gone (an adapter pulled out): what followed would reach nobody.
bool LinkDown() {
  if (!ComPresent(comPort.portNo)) return true;
  if (!linkStatus.sending && !hostModeState.dumbTerminal) return true;
  const LinkState state = linkStatus.linkState;
  return !hostModeState.maildropCheck && state != LinkState::kUnproto &&
         state != LinkState::kConnected;
}

// Whether the file's next byte is an LF; the file stays where it was.
bool LfFollows() {
  uint8_t next = 0;
  if (platform::Read(sendFile, next) != 0) return false;
  platform::Seek(sendFile, platform::FilePos(sendFile) - 1);
  return next == LF;
}

// The next byte to send, a queued line break before the file's; false when none is
// taken (a failed read, the Ctrl-Z that ends the text, a 04h left out).
bool TakeByte(uint8_t& byte, int& readError) {
  if (keys.pendingCount > 0) {
    byte = keys.pendingKeys[keys.pendingCount--];
    return true;
  }
  if (lfOwed) {
    lfOwed = false;
    byte = LF;
    return true;
  }
  readError = platform::Read(sendFile, byte);
  if (readError != 0) return false;
  if (byte == SUB) ctrlZRead = true;
  const bool afterCr = lastFileByteWasCr;
  lastFileByteWasCr = byte == CR;
  if (byte == LF && !afterCr) {
    lfOwed = true;
    byte = CR;
  } else if (byte == CR && !LfFollows()) {
    lfOwed = true;
  }
  return byte != SUB && byte != EOT;
}

// A failed read is not tried again: the file cannot give that byte.
Chunk TakeChunk(uint8_t stopKey, int& readError) {
  Chunk chunk;
  for (int slot = 0; slot < kDataFrameText; ++slot) {
    if (stopKey == ESC || SendFileAtEnd() || readError != 0) break;
    uint8_t byte = 0;
    if (!TakeByte(byte, readError)) continue;
    chunk += char(byte);
    TransmitPaneWriteText(std::string_view(reinterpret_cast<const char*>(&byte), 1));
  }
  return chunk;
}

// The clock on the top edge goes on with the progress: a file may take an hour.
void ShowProgress() {
  ShowProgressItem(SendProgressText(platform::NowMs()));
  UpdateClock();
  progressDueMs = platform::NowMs() + kProgressEveryMs;
}

void ShowProgressWhenDue() {
  if (platform::NowMs() >= progressDueMs) ShowProgress();
}

// A byte a call, with the pauses a whole string gives, so that the progress goes on
// while a chunk does.
void SendChunk(const Chunk& chunk) {
  const Text frame = hostModeState.maildropCheck ? Text(chunk.view()) : DataFrame(chunk);
  for (char c : frame.view()) {
    SendString(std::string_view(&c, 1));
    ShowProgressWhenDue();
  }
  ++chunksSent;
}

// One key; an extended key is taken whole and stops nothing. A stop already decided
// stays.
uint8_t ReadStopKey(uint8_t stopKey) {
  if (stopKey == ESC || !platform::KeyPressed()) return stopKey;
  return ReadWholeKey().ch;
}

// A controller that has acknowledged a data frame takes the file at the pace of the
// air: each chunk waits for the acknowledgement of the one before. One that never has
// (an old firmware) is not held; out of host mode nothing is acknowledged.
bool AckPaced() {
  return linkStatus.dataAcks != 0 && !hostModeState.maildropCheck && !hostModeState.dumbTerminal;
}

enum class AckWait { kAcked, kStopped, kTimedOut };

// The controller's frames, the keys (every one that waits, so that ESC is not queued
// behind others) and the progress are served meanwhile.
AckWait AwaitChunkAck(uint8_t& stopKey) {
  const uint64_t giveUpMs = platform::NowMs() + kAckTimeLimitMs;
  for (;;) {
    if (RxDataWaiting()) ReadHostFrames();
    if (linkStatus.dataAcks - acksAtStart >= chunksSent) return AckWait::kAcked;
    while (stopKey != ESC && platform::KeyPressed()) stopKey = ReadStopKey(stopKey);
    if (stopKey == ESC || LinkDown()) {
      stopKey = ESC;
      return AckWait::kStopped;
    }
    const uint64_t now = platform::NowMs();
    if (now >= giveUpMs) return AckWait::kTimedOut;
    ShowProgressWhenDue();
    platform::Halt(unsigned(std::min(giveUpMs, progressDueMs) - now));
  }
}

// After the chunk has gone; false when the controller took nothing within the limit.
bool AwaitTaking(uint8_t& stopKey) {
  if (AckPaced() && stopKey != ESC) {
    const AckWait got = AwaitChunkAck(stopKey);
    if (got == AckWait::kTimedOut) return false;
    if (got == AckWait::kStopped) return true;
  }
  NoteBytesTaken(platform::FilePos(sendFile), platform::NowMs());
  return true;
}

void ReportEnd(uint8_t stopKey, int readError, bool timedOut) {
  if (timedOut) {
    ShowMessage("No acknowledgement for " + NumberText(kAckTimeLimitMs / 1000) +
                    " s: " + fileNameBox.fileName + " STOPPED !",
                'y');
    return;
  }
  if (readError != 0) {
    Alert("P");
    ShowMessage(" READ ERROR in file: " + fileNameBox.fileName + " !", 'y');
  }
  if (SendFileAtEnd() && readError == 0) {
    ShowMessage("End of reading file: " + fileNameBox.fileName + " !", 'n');
  }
  // A Ctrl-Z that is not the file's last byte ends a text that goes on after it.
  if (ctrlZRead && !platform::Eof(sendFile)) {
    ShowMessage("Ctrl-Z ends the text: rest of " + fileNameBox.fileName + " NOT sent !", 'y');
  }
  if (stopKey == ESC) {
    ShowMessage("Reading is STOPPED ! ( ESC or Link down)", 'y');
    ClearTransmitText();
  }
}

// WORDOUT is a host-mode command: out of host mode (the maildrop check) its frame would
// land in the text that the controller's command mode takes.
void SetWordOut(bool on) {
  if (hostModeState.dumbTerminal) {
    operating.wordOut = on;
    return;
  }
  operating.wordOut = !on;
  ToggleWordOut();
}

std::string_view CqFileName(ModeFamily family) {
  if (family == 'P') return "TELVARA.CQP";
  if (family == 'A') return "TELVARA.CQA";
  return {};
}

}  // namespace

void TransmitFileCommand() {
  const LinkState state = linkStatus.linkState;
  if (state == LinkState::kCalling) {
    ShowMessage("NOT while calling a station !", 'y');
    return;
  }
  if (state != LinkState::kUnproto && state != LinkState::kConnected &&
      !hostModeState.maildropCheck) {
    ShowMessage("Only when Connected or Unproto !", 'y');
    DrawStatusLine();
    return;
  }
  CloseCaptureFile();
  FileNameBox("        File name to transmit or RETURN for None:", "       >");
  if (fileNameBox.fileName.empty()) return;
  // The box goes at once: the pane under it shows the text as it is sent.
  CloseFileNameBox();
  if (OpenTransmitFile(fileNameBox.fileName)) TransmitFile();
}

void CqCommand() {
  const LinkState state = linkStatus.linkState;
  if (state == LinkState::kConnected || state == LinkState::kCalling) {
    ShowMessage("NOT while calling or while connected !", 'y');
    return;
  }
  if (state != LinkState::kUnproto) {
    ShowMessage("Switch to TRANSMIT  first !", 'y');
    return;
  }
  const std::string_view name = CqFileName(linkStatus.modeFamily);
  if (!name.empty() && OpenTransmitFile(name)) TransmitFile();
}

bool OpenTransmitFile(std::string_view name) {
  const Text given(name);  // name may be fileName itself
  fileNameBox.fileName = given;
  ctrlZRead = false;
  lastFileByteWasCr = lfOwed = false;
  platform::Assign(sendFile, fileNameBox.fileName);
  if (platform::ResetReadOnly(sendFile) == 0) return true;
  const uint8_t column = CursorColumn(), row = CursorRow();
  HideCursor();
  ShowMessage(" Error :  File " + fileNameBox.fileName + "  NOT FOUND ", 'y');
  DrawStatusLine();
  PlaceCursor(column, row);
  ShowCursor();
  return false;
}

void TransmitFile() {
  keys.pollCounter = 0;
  ShowMessage("Reading the file: " + fileNameBox.fileName + "   To STOP use ESC!!", 'n');
  uint8_t stopKey = ' ';
  int readError = 0;
  bool taken = true;
  SetWordOut(false);
  acksAtStart = linkStatus.dataAcks;
  chunksSent = 0;
  StartSendProgress(platform::FileSize(sendFile), platform::NowMs());
  statusState.progressItem = SendProgressText(platform::NowMs());
  DrawStatusLine();
  progressDueMs = platform::NowMs() + kProgressEveryMs;
  do {
    if (LinkDown()) {
      stopKey = ESC;  // nothing more goes out, not even an empty frame
      break;
    }
    SendChunk(TakeChunk(stopKey, readError));
    NoteBytesSent(platform::FilePos(sendFile));
    stopKey = ReadStopKey(stopKey);
    if (!hostModeState.maildropCheck && RxDataWaiting()) ReadHostFrames();
    taken = AwaitTaking(stopKey);
    ShowProgressWhenDue();
  } while (!SendFileAtEnd() && stopKey != ESC && readError == 0 && taken);
  ReportEnd(stopKey, readError, !taken);
  platform::Close(sendFile);
  platform::Delay(kWordOutPauseMs);
  SetWordOut(true);
  statusState.progressItem.clear();
  DrawStatusLine();
}
