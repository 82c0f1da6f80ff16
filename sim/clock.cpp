// Calendar arithmetic through the standard civil calendar; two-digit years 70..99 are
// the 1900s, 00..69 the 2000s.
#include "sim/clock.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace pk232sim {

namespace {
using namespace std::chrono;

int Digits(std::string_view text, size_t at) {
  return (text[at] - '0') * 10 + text[at + 1] - '0';
}

struct Civil {
  year_month_day date;
  int64_t secondOfDay;
};

Civil Split(int64_t seconds) {
  const sys_days day = floor<days>(sys_seconds(std::chrono::seconds(seconds)));
  return {year_month_day(day),
          seconds - duration_cast<std::chrono::seconds>(day.time_since_epoch()).count()};
}
}  // namespace

bool SetClock(ControllerClock& clock, std::string_view text, int64_t nowMs) {
  if (text.size() != 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int yy = Digits(text, 0);
  const year_month_day date{year(yy < 70 ? 2000 + yy : 1900 + yy),
                            month(static_cast<unsigned>(Digits(text, 2))),
                            day(static_cast<unsigned>(Digits(text, 4)))};
  const int hour = Digits(text, 6);
  const int minute = Digits(text, 8);
  if (!date.ok() || hour > 23 || minute > 59) return false;
  clock.secondsAtSet =
      sys_days(date).time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60;
  clock.setAtMs = nowMs;
  return true;
}

int64_t ClockSeconds(const ControllerClock& clock, int64_t nowMs) {
  return clock.secondsAtSet + (nowMs - clock.setAtMs) / 1000;
}

std::string ClockText(const ControllerClock& clock, int64_t nowMs) {
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const Civil c = Split(ClockSeconds(clock, nowMs));
  char text[48];
  std::snprintf(
      text, sizeof text, "%02u-%s-%02d %02lld:%02lld:%02lld", static_cast<unsigned>(c.date.day()),
      kMonths[static_cast<unsigned>(c.date.month()) - 1], static_cast<int>(c.date.year()) % 100,
      static_cast<long long>(c.secondOfDay / 3600), static_cast<long long>(c.secondOfDay / 60 % 60),
      static_cast<long long>(c.secondOfDay % 60));
  return text;
}

std::string DayMonthText(int64_t seconds) {
  const Civil c = Split(seconds);
  char text[8];
  std::snprintf(text, sizeof text, "%02u/%02u", static_cast<unsigned>(c.date.day()),
                static_cast<unsigned>(c.date.month()));
  return text;
}

int ClockHour(const ControllerClock& clock, int64_t nowMs) {
  return static_cast<int>(Split(ClockSeconds(clock, nowMs)).secondOfDay / 3600);
}

}  // namespace pk232sim
