// The line's own pace: how long a character takes in each framing, and that characters
// delivered at once by the host fall due one character time apart.
#include "platform/host/line_pace.h"

#include <gtest/gtest.h>

namespace {

using platform::LinePace;
using platform::LineSettings;

struct CharacterTimeCase {
  LineSettings line;
  uint64_t us;
};

TEST(LinePaceTest, CharacterTimeCountsStartDataParityAndStopBits) {
  const CharacterTimeCase cases[] = {
      {{9600, 8, 'N', 1}, 1041},   // 10 bits
      {{9600, 7, 'E', 2}, 1145},   // 11 bits
      {{300, 8, 'N', 1}, 33333},   // 10 bits
      {{110, 8, 'N', 2}, 100000},  // 11 bits
      {{115200, 8, 'O', 1}, 95},   // 11 bits
      {{0, 8, 'N', 1}, 10000000},  // no rate: the slowest line, never a division by 0
  };
  for (const CharacterTimeCase& c : cases) {
    SCOPED_TRACE(c.line.baud);
    EXPECT_EQ(platform::CharacterTimeUs(c.line), c.us);
  }
}

TEST(LinePaceTest, ABurstFallsDueOneCharacterTimeApart) {
  LinePace pace;  // 9600 8N1: 1041 us
  pace.Arrived(0, 4100, 1000000, 1000000);
  size_t waiting = 4100;
  EXPECT_EQ(pace.TakeDue(waiting, 1000000), 1u) << "the first character is there at once";
  waiting -= 1;
  size_t taken = 1;
  for (uint64_t now = 1000000; now <= 2000000; now += 250) {
    const size_t due = pace.TakeDue(waiting, now);
    waiting -= due;
    taken += due;
    ASSERT_LE(taken, (now - 1000000) / 1041 + 1) << "faster than the line at " << now;
  }
  EXPECT_EQ(taken, 1000000u / 1041 + 1);
}

TEST(LinePaceTest, ALateCallerFindsWhatTheLineBroughtMeanwhileAndNoMore) {
  LinePace pace;
  pace.Arrived(0, 1, 0, 0);
  EXPECT_EQ(pace.TakeDue(100, 0), 1u);
  EXPECT_EQ(pace.TakeDue(99, 14000), 13u) << "14 ms at 9600 baud";
  EXPECT_EQ(pace.TakeDue(86, 14000), 0u);
  EXPECT_EQ(pace.TakeDue(5, 10000000), 5u) << "never more than is waiting";
}

// A machine that did not run for 15 s (stopped, or held by a blocking write) finds 4000
// characters waiting: it is given a late hand-over's worth, then the rest at the line's
// rate, as from a line that flow control held meanwhile.
TEST(LinePaceTest, AfterAStallTheRestComesAtTheLinesRate) {
  LinePace pace;  // 9600 8N1: 1041 us
  pace.Arrived(0, 1, 0, 0);
  EXPECT_EQ(pace.TakeDue(4000, 0), 1u);
  const uint64_t stallEndUs = 15000000;
  EXPECT_EQ(pace.TakeDue(3999, stallEndUs), platform::kLateHandOverCharacters);
  size_t waiting = 3999 - platform::kLateHandOverCharacters;
  size_t taken = 0;
  for (uint64_t now = stallEndUs; now <= stallEndUs + 1000000; now += 250) {
    const size_t due = pace.TakeDue(waiting, now);
    ASSERT_LE(due, platform::kLateHandOverCharacters);
    waiting -= due;
    taken += due;
    ASSERT_LE(taken, (now - stallEndUs) / 1041) << "faster than the line at " << now;
  }
  EXPECT_EQ(taken, 1000000u / 1041);
}

TEST(LinePaceTest, AnIdleLineBringsItsNextCharacterAtOnce) {
  LinePace pace;
  pace.Arrived(0, 1, 0, 0);
  EXPECT_EQ(pace.TakeDue(1, 0), 1u);
  pace.Arrived(0, 1, 7000000, 7000000);
  EXPECT_EQ(pace.TakeDue(2, 7000000), 1u) << "no credit saved up while idle";
  EXPECT_EQ(pace.TakeDue(1, 7000500), 0u);
}

// What a late look finds was on the line meanwhile, its last character by the look: as
// much of it is due at once as the line could have brought since the look before, and
// never more than a late hand-over's worth; what woke the machine has just come.
TEST(LinePaceTest, ARunFoundLateStartsWhenTheLineBroughtIt) {
  const struct {
    const char* what;
    size_t count;
    uint64_t sinceUs;
    size_t due;
  } cases[] = {
      {"a step's look", 5, 100000 - 6000, 5},
      {"a look 2 ms after the last", 5, 100000 - 2000, 2},
      {"the end of a 20 ms Delay", 20, 100000 - 20000, platform::kLateHandOverCharacters},
      {"bytes that woke the machine", 5, 100000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinePace pace;
    pace.Arrived(0, c.count, c.sinceUs, 100000);
    EXPECT_EQ(pace.TakeDue(c.count, 100000), c.due);
  }
}

TEST(LinePaceTest, TheMachineWakesEveryFewMillisecondsAndNotAtAllWhenNothingWaits) {
  LinePace pace;
  pace.Arrived(0, 1, 0, 0);
  pace.TakeDue(100, 0);
  EXPECT_EQ(pace.NextDueUs(0), std::nullopt);
  EXPECT_EQ(pace.NextDueUs(1), 1041u);
  EXPECT_EQ(pace.NextDueUs(99), 3u * 1041) << "three characters a wake at 9600 baud";
  pace.SetLine({300, 8, 'N', 1});
  EXPECT_EQ(pace.NextDueUs(99), 1041u) << "one a wake when each takes longer than that";
}

// A chunk that comes within twice its own time on the line of the read before was on
// the line meanwhile; one that comes later, or the first, has just come.
TEST(LinePaceTest, AChunkOfAStreamWasOnTheLineSinceTheReadBefore) {
  LinePace pace;
  const uint64_t character = CharacterTimeUs(LineSettings{});
  struct Case {
    uint64_t lastReadUs, nowUs;
    size_t count;
    uint64_t sinceUs;
  };
  for (const Case& c : {Case{0, 16 * character, 16, 0},
                        Case{0, 32 * character, 16, 0},
                        Case{0, 33 * character, 16, 33 * character},
                        Case{1000, 1000 + 3 * character, 1, 1000 + 3 * character}}) {
    EXPECT_EQ(pace.ArrivalSinceUs(c.lastReadUs, c.count, c.nowUs), c.sinceUs) << c.nowUs;
  }
}

}  // namespace
