// Delay and the date and time. Under the virtual clock the wall clock is a fixed start
// plus machine time, taken as local time and UTC alike, so tests see the date they set.
#include "platform/pc/timer.h"

#include <time.h>

#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

namespace platform {
namespace {

time_t virtualWallStart = 0;  // seconds, fields taken as UTC
bool virtualWallSet = false;

// A Delay shorter than this does not wake for the line's pace: the PC's interrupt would
// have taken each byte as it came, and the program looks at them only after the Delay,
// when the handler has taken them all (one that answers a byte, as flow control does,
// answers at the Delay's end, at most this long late).
inline constexpr unsigned kCatchUpDelayMs = 50;

tm VirtualWallNow() {
  if (!virtualWallSet) SetVirtualWallClock({2026, 3, 5, 4}, {7, 4, 0, 0});
  const time_t t = virtualWallStart + time_t(NowMs() / 1000);
  tm fields{};
  gmtime_r(&t, &fields);
  return fields;
}

tm WallNow() {
  if (VirtualClockInUse()) return VirtualWallNow();
  // The main loop asks for the time on every pass; the conversion is made once a second.
  static time_t converted = -1;
  static tm local{};
  const time_t t = time(nullptr);
  if (t != converted) {
    localtime_r(&t, &local);
    converted = t;
  }
  return local;
}

tm UtcNow() {
  if (VirtualClockInUse()) return VirtualWallNow();
  const time_t t = time(nullptr);
  tm fields{};
  gmtime_r(&t, &fields);
  return fields;
}

DosDate DateOf(const tm& t) {
  return DosDate{uint16_t(t.tm_year + 1900), uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday),
                 uint8_t(t.tm_wday)};
}

DosTime TimeOf(const tm& t) {
  const unsigned hundredths = VirtualClockInUse() ? unsigned(NowMs() % 1000 / 10) : 0;
  return DosTime{uint8_t(t.tm_hour), uint8_t(t.tm_min), uint8_t(t.tm_sec), uint8_t(hundredths)};
}

}  // namespace

void Delay(unsigned ms) {
  NoteProgramActive();
  // Counted in microseconds: whole milliseconds would let a delay end up to 1 ms early.
  const uint64_t end = NowUs() + uint64_t(ms) * 1000;
  if (ms == 0) Pump(0);
  void (*wait)(int) = ms < kCatchUpDelayMs ? &PumpCatchingUp : &Pump;
  for (uint64_t now = NowUs(); now < end; now = NowUs()) {
    wait(int((end - now + 999) / 1000));
    // A long Delay has the terminal flushed once, at its start: what the line brings
    // meanwhile is drawn at the renderer's own pace, not at every wake.
    if (wait == &Pump) wait = &PumpIdle;
  }
}

void Halt(unsigned ms) {
  NoteProgramActive();
  PumpIdle(int(ms));
}

DosDate GetDate() {
  return DateOf(WallNow());
}

DosTime GetTime() {
  return TimeOf(WallNow());
}

UtcDateTime GetUtcDateTime() {
  const tm t = UtcNow();
  return UtcDateTime{DateOf(t), TimeOf(t)};
}

void SetVirtualWallClock(DosDate date, DosTime time) {
  tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_hour = time.hour;
  fields.tm_min = time.minute;
  fields.tm_sec = time.second;
  virtualWallStart = timegm(&fields) - time_t(NowMs() / 1000);
  virtualWallSet = true;
}

}  // namespace platform
