// Texts of fixed layout from the DOS clock: "DD.MM.YYYY" and "HH:MM". Other parts cut
// characters out of them by position, so every field keeps its width.
#include "screen/date_time.h"

#include <string>

#include "platform/pc/timer.h"

namespace {

inline constexpr std::size_t kMaxDigits = 5;

Text TwoDigits(unsigned value) {
  const Text digits = NumberText(value);
  return value < 10 ? "0" + digits : digits;
}

}  // namespace

Text NumberText(uint32_t value) {
  return Text(std::to_string(value).substr(0, kMaxDigits));
}

Text DateText() {
  const platform::DosDate d = platform::GetDate();
  return TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + NumberText(d.year);
}

// The main loop asks on every pass: the text is built when the minute changes.
Text TimeText() {
  static int shownMinute = -1;
  static Text text;
  const platform::DosTime t = platform::GetTime();
  const int minute = t.hour * 60 + t.minute;
  if (minute != shownMinute) {
    text = TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
    shownMinute = minute;
  }
  return text;
}
