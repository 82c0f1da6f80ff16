// Number, date and time texts keep their fixed widths.
#include "screen/date_time.h"

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "platform/pc/timer.h"

namespace {

class DateTimeTest : public FakeMachineTest {};

TEST_F(DateTimeTest, DateAndTimeHaveTwoDigitFields) {
  const struct {
    platform::DosDate date;
    platform::DosTime time;
    const char* dateText;
    const char* timeText;
  } cases[] = {
      {{2026, 3, 5, 4}, {7, 4, 0, 0}, "05.03.2026", "07:04"},
      {{2025, 12, 31, 3}, {23, 59, 59, 0}, "31.12.2025", "23:59"},
      {{2024, 1, 1, 1}, {0, 0, 0, 0}, "01.01.2024", "00:00"},
      {{1999, 10, 10, 0}, {10, 10, 0, 0}, "10.10.1999", "10:10"},
  };
  for (const auto& c : cases) {
    platform::SetVirtualWallClock(c.date, c.time);
    EXPECT_EQ(DateText().str(), c.dateText);
    EXPECT_EQ(TimeText().str(), c.timeText);
  }
}

TEST(NumberTextTest, DigitsWithoutPaddingAtMostFive) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {9600, "9600"}, {65535, "65535"}, {1234567, "12345"}};
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value).str(), c.text) << c.value;
}

}  // namespace
