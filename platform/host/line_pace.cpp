// Due times advance by one character time per character taken, from the moment the
// first of a run could have been on the line: a program that comes round late finds the
// characters the line brought meanwhile, as the PC's interrupt would have, and never
// more. The line runs ahead of the characters taken by at most its credit, so that idle
// time is no line time beyond it: time the machine did not run (stopped, or held by a
// blocking write) brings the credit's worth at once and then the line's rate, as a line
// held by flow control would, so that the driver's ring fills no faster than the line
// and its XOFF comes in time.
#include "platform/host/line_pace.h"

#include <algorithm>

namespace platform {

uint64_t CharacterTimeUs(const LineSettings& line) {
  const uint64_t bits = 1u + std::clamp<uint64_t>(line.dataBits, 5, 8) +
                        (line.parity == 'N' ? 0u : 1u) + (line.stopBits >= 2 ? 2u : 1u);
  return bits * 1000000u / std::max<uint32_t>(line.baud, 1);
}

uint64_t LinePace::Credited(uint64_t nowUs) const {
  return nowUs - std::min(nowUs, (kLineCreditCharacters - 1) * characterUs_);
}

// A run found by a look came after the look before; one that woke the machine came in
// one piece, and may have been on the line for as long as the credit allows.
void LinePace::Arrived(size_t waiting, uint64_t sinceUs, uint64_t nowUs) {
  if (waiting > 0) return;
  nextDueUs_ = std::max({nextDueUs_, std::min(sinceUs, nowUs), Credited(nowUs)});
}

size_t LinePace::TakeDue(size_t waiting, uint64_t nowUs) {
  if (waiting == 0 || nowUs < nextDueUs_) return 0;
  nextDueUs_ = std::max(nextDueUs_, Credited(nowUs));
  const size_t due = std::min<uint64_t>(
      {waiting, (nowUs - nextDueUs_) / std::max<uint64_t>(characterUs_, 1) + 1,
       kLateHandOverCharacters});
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
