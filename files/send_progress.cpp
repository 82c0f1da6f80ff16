// The pace is that of the last few takings rather than of the whole file: a controller
// takes the first chunks as fast as the line brings them, until its transmit buffer is
// busy, and then at the pace of the air, which a fade or the partner's repeats change.
// Between takings the time left counts down from what the last one gave.
#include "files/send_progress.h"

#include <algorithm>
#include <array>

#include "screen/date_time.h"

namespace {

struct Taking {
  uint64_t atMs = 0;
  uint64_t bytes = 0;
};

// Sixteen chunks at PACTOR's 16 characters a second: the pace of the last 80 s.
inline constexpr size_t kPaceTakings = 16;

struct SendProgress {
  uint64_t total = 0;
  uint64_t sent = 0;
  std::array<Taking, kPaceTakings> takings{};
  size_t newest = 0;  // index of the latest taking
  size_t count = 0;   // takings held, the start among them
};
SendProgress progress;

const Taking& Oldest() {
  return progress.takings[(progress.newest + kPaceTakings + 1 - progress.count) % kPaceTakings];
}

Text TwoDigits(uint64_t n) {
  Text text = NumberText(uint32_t(n));
  return n < 10 ? '0' + text : text;
}

// m:ss, or h:mm:ss from an hour on.
Text DurationText(uint64_t seconds) {
  const uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60;
  const Text tail = TwoDigits(seconds % 60);
  if (hours == 0) return NumberText(uint32_t(minutes)) + ':' + tail;
  return NumberText(uint32_t(std::min<uint64_t>(hours, 99))) + ':' + TwoDigits(minutes) + ':' +
         tail;
}

Text TimeLeftText(uint64_t nowMs) {
  const Taking& newest = progress.takings[progress.newest];
  if (newest.bytes >= progress.total) return "0:00";
  const Taking& oldest = Oldest();
  if (newest.bytes == oldest.bytes) return "-:--";
  const uint64_t left = progress.total - newest.bytes;
  const uint64_t leftMs = left * (newest.atMs - oldest.atMs) / (newest.bytes - oldest.bytes);
  const uint64_t sinceMs = nowMs - std::min(nowMs, newest.atMs);
  return DurationText((leftMs - std::min(leftMs, sinceMs) + 999) / 1000);
}

}  // namespace

void StartSendProgress(uint64_t total, uint64_t nowMs) {
  progress = SendProgress{};
  progress.total = total;
  progress.takings[0] = {nowMs, 0};
  progress.count = 1;
}

void NoteBytesSent(uint64_t sent) {
  progress.sent = sent;
}

void NoteBytesTaken(uint64_t taken, uint64_t nowMs) {
  progress.newest = (progress.newest + 1) % kPaceTakings;
  progress.takings[progress.newest] = {nowMs, taken};
  progress.count = std::min(progress.count + 1, kPaceTakings);
}

Text SendProgressText(uint64_t nowMs) {
  return " TX " + NumberText(uint32_t(progress.sent)) + '/' + NumberText(uint32_t(progress.total)) +
         ' ' + TimeLeftText(nowMs);
}
