// The pace of a serial line: a character takes its start bit, data bits, parity bit and
// stop bits at the line's rate. A host tty hands over kilobytes at once; the line pace
// says how many of them a real line would have brought by now, so that the UART sees
// them one character time apart, as it would from a PK-232 on a real port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/pc/wire.h"

namespace platform {

// Microseconds one character takes on the line.
uint64_t CharacterTimeUs(const LineSettings& line);

// A stream is handed over in steps this long: shorter than the renderer's quiet time,
// so that text streaming in is drawn at the renderer's own pace.
inline constexpr uint64_t kHandOverStepUs = 4000;

// A late hand-over gives the UART at most this many characters at once, as a 16550's
// receive FIFO at its highest trigger level would: a handler that answers a byte (XOFF
// as the ring fills) answers at most this many characters late.
inline constexpr size_t kLateHandOverCharacters = 14;

class LinePace {
 public:
  void SetLine(const LineSettings& line) { characterUs_ = CharacterTimeUs(line); }
  // count characters reached the host side by nowUs, none of them before sinceUs (the
  // last look at the device, or nowUs when they woke the machine); waiting is how many
  // were held there already.
  void Arrived(size_t waiting, size_t count, uint64_t sinceUs, uint64_t nowUs);
  // Since when count characters that woke the machine at nowUs were on the line: a
  // USB adapter hands a stream over in the chunks its latency timer gathers, so a run
  // that comes within twice its own time on the line of the read before (at lastReadUs)
  // continued the stream meanwhile; after a quiet line it has just come.
  uint64_t ArrivalSinceUs(uint64_t lastReadUs, size_t count, uint64_t nowUs) const;
  // How many of the waiting characters have fallen due by nowUs; those are taken.
  size_t TakeDue(size_t waiting, uint64_t nowUs);
  // When the next waiting characters fall due: a few at a time, so that a steady stream
  // wakes the machine every few milliseconds rather than for every character.
  std::optional<uint64_t> NextDueUs(size_t waiting) const;
  // The latest the waiting characters may be taken: before more than
  // kLateHandOverCharacters of the run have fallen due.
  std::optional<uint64_t> LatestDueUs(size_t waiting) const;

 private:
  uint64_t characterUs_ = CharacterTimeUs(LineSettings{});
  uint64_t nextDueUs_ = 0;  // when the next waiting character completes on the line
};

}  // namespace platform
