// The controller's clock: set by "DAY yymmddhhmm" and running on from there with the
// sim's time; before that it runs from the start time the sim was given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pk232sim {

struct ControllerClock {
  int64_t secondsAtSet = 0;  // seconds since 1970, local time taken as UTC
  int64_t setAtMs = 0;       // sim time of the setting
};

// False, clock unchanged, unless text is ten digits of a valid date and time.
bool SetClock(ControllerClock& clock, std::string_view yymmddhhmm, int64_t nowMs);
int64_t ClockSeconds(const ControllerClock& clock, int64_t nowMs);
std::string ClockText(const ControllerClock& clock, int64_t nowMs);  // "05-Mar-95 14:07:30"
std::string DayMonthText(int64_t seconds);                           // "05/03"
int ClockHour(const ControllerClock& clock, int64_t nowMs);

}  // namespace pk232sim
