// Due times advance by one character time per character taken, from the moment the
// first of a run arrived: a program that comes round late finds the characters the line
// brought meanwhile, as the PC's interrupt would have, and never more. Time the machine
// did not run (stopped, or held by a blocking write) is no line time: a pace further
// behind than a late hand-over may be hands over that many and goes on at the line's
// rate from then, as a line held by flow control would, so that the driver's ring fills
// no faster than the line and its XOFF comes in time.
#include "platform/host/line_pace.h"

#include <algorithm>

namespace platform {

uint64_t CharacterTimeUs(const LineSettings& line) {
  const uint64_t bits = 1u + std::clamp<uint64_t>(line.dataBits, 5, 8) +
                        (line.parity == 'N' ? 0u : 1u) + (line.stopBits >= 2 ? 2u : 1u);
  return bits * 1000000u / std::max<uint32_t>(line.baud, 1);
}

// A line that was idle brings its next character now, not in the past. A run found by
// a look that came late (a step of a stream, the end of a short Delay) was on the line
// meanwhile, its last character by now: it starts that much earlier, but never before
// the look before, nor with more than a late hand-over's worth due at once, so that the
// rest of the stream does not follow the line a whole step or Delay behind.
void LinePace::Arrived(size_t waiting, size_t count, uint64_t sinceUs, uint64_t nowUs) {
  if (waiting > 0) return;
  const uint64_t run = std::clamp<size_t>(count, 1, kLateHandOverCharacters) - 1;
  const uint64_t earliest = std::max(sinceUs, nowUs - std::min(nowUs, run * characterUs_));
  nextDueUs_ = std::max(nextDueUs_, std::min(earliest, nowUs));
}

uint64_t LinePace::ArrivalSinceUs(uint64_t lastReadUs, size_t count, uint64_t nowUs) const {
  return nowUs <= lastReadUs + 2 * count * characterUs_ ? std::min(lastReadUs, nowUs) : nowUs;
}

size_t LinePace::TakeDue(size_t waiting, uint64_t nowUs) {
  if (waiting == 0 || nowUs < nextDueUs_) return 0;
  const size_t due =
      std::min<uint64_t>(waiting, (nowUs - nextDueUs_) / std::max<uint64_t>(characterUs_, 1) + 1);
  if (due > kLateHandOverCharacters) {
    nextDueUs_ = nowUs + characterUs_;
    return kLateHandOverCharacters;
  }
  nextDueUs_ += due * characterUs_;
  return due;
}

std::optional<uint64_t> LinePace::NextDueUs(size_t waiting) const {
  if (waiting == 0) return std::nullopt;
  const uint64_t step =
      std::max<uint64_t>(1, kHandOverStepUs / std::max<uint64_t>(characterUs_, 1));
  return nextDueUs_ + (std::min<uint64_t>(waiting, step) - 1) * characterUs_;
}

std::optional<uint64_t> LinePace::LatestDueUs(size_t waiting) const {
  if (waiting == 0) return std::nullopt;
  return nextDueUs_ + (kLateHandOverCharacters - 1) * characterUs_;
}

}  // namespace platform
