// Delay and the MS-DOS date and time, all from one clock (see machine.h).
#pragma once

#include <cstdint>

namespace platform {

// Waits ms milliseconds while input keeps flowing into the interrupt handlers.
void Delay(unsigned ms);
// Waits, as the processor's HLT does, until an interrupt comes (a received byte, a key,
// a due event of the machine) or ms milliseconds pass, whichever is first. The terminal
// keeps its own pace meanwhile: a wait that a byte usually ends at once draws nothing.
void Halt(unsigned ms);

struct DosDate {
  uint16_t year;      // four digits
  uint8_t month;      // 1..12
  uint8_t day;        // 1..31
  uint8_t dayOfWeek;  // 0 = Sunday
};
struct DosTime {
  uint8_t hour, minute, second, hundredths;
};

DosDate GetDate();
DosTime GetTime();

// The same clock in UTC, read as one instant. MS-DOS knows only local time; logs that
// other programs import (ADIF) want UTC.
struct UtcDateTime {
  DosDate date;
  DosTime time;
};
UtcDateTime GetUtcDateTime();

// Tests: the wall clock shown at machine time 0 of the virtual clock (local time and
// UTC alike).
void SetVirtualWallClock(DosDate date, DosTime time);

}  // namespace platform
