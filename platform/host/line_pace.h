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

// One look hands the UART at most this many characters, as a 16550's receive FIFO
// holds and as a USB adapter's 16 ms latency timer gathers at 9600 baud: a handler that
// answers a byte (XOFF as the ring fills) answers at most this many characters late.
inline constexpr size_t kLateHandOverCharacters = 16;
// How far the line may have run ahead of the characters taken: an adapter's chunk, and
// the one before it come late. A chunk that comes late and the next on time are then
// both due when they are read, so that a stream at the line's full rate never trails
// it; and a machine that did not run gets no more than this at once.
inline constexpr size_t kLineCreditCharacters = 2 * kLateHandOverCharacters;

class LinePace {
 public:
  void SetLine(const LineSettings& line) { characterUs_ = CharacterTimeUs(line); }
  // Characters reached the host side by nowUs, none of them on the line before sinceUs
  // (the look before, when a look found them; 0 when they woke the machine, which
  // watched the device: an adapter may have held them); waiting is how many were held
  // there already.
  void Arrived(size_t waiting, uint64_t sinceUs, uint64_t nowUs);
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
  uint64_t Credited(uint64_t nowUs) const;

  uint64_t nextDueUs_ = 0;  // when the next waiting character completes on the line
};

}  // namespace platform
