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
  pace.Arrived(0, 1000000, 1000000);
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
  pace.Arrived(0, 0, 0);
  EXPECT_EQ(pace.TakeDue(100, 0), 1u);
  EXPECT_EQ(pace.TakeDue(99, 14000), 13u) << "14 ms at 9600 baud";
  EXPECT_EQ(pace.TakeDue(86, 14000), 0u);
  EXPECT_EQ(pace.TakeDue(5, 10000000), 5u) << "never more than is waiting";
}

// A machine that did not run for 15 s (stopped, or held by a blocking write) finds 4000
// characters waiting: it is given the line's credit, a FIFO's worth a look, then the
// rest at the line's rate, as from a line that flow control held meanwhile.
TEST(LinePaceTest, AfterAStallTheRestComesAtTheLinesRate) {
  using platform::kLateHandOverCharacters, platform::kLineCreditCharacters;
  LinePace pace;  // 9600 8N1: 1041 us
  pace.Arrived(0, 0, 0);
  EXPECT_EQ(pace.TakeDue(4000, 0), 1u);
  const uint64_t stallEndUs = 15000000;
  EXPECT_EQ(pace.TakeDue(3999, stallEndUs), kLateHandOverCharacters);
  size_t waiting = 3999 - kLateHandOverCharacters;
  size_t taken = kLateHandOverCharacters;
  for (uint64_t now = stallEndUs; now <= stallEndUs + 1000000; now += 250) {
    const size_t due = pace.TakeDue(waiting, now);
    ASSERT_LE(due, kLateHandOverCharacters);
    waiting -= due;
    taken += due;
    ASSERT_LE(taken, (now - stallEndUs) / 1041 + kLineCreditCharacters)
        << "faster than the line at " << now;
  }
  EXPECT_EQ(taken, 1000000u / 1041 + kLineCreditCharacters);
}

TEST(LinePaceTest, AnIdleLineBringsItsNextCharacterAtOnce) {
  LinePace pace;
  pace.Arrived(0, 0, 0);
  EXPECT_EQ(pace.TakeDue(1, 0), 1u);
  pace.Arrived(0, 7000000, 7000000);
  EXPECT_EQ(pace.TakeDue(2, 7000000), 1u) << "found by a look: no credit from before it";
  EXPECT_EQ(pace.TakeDue(1, 7000500), 0u);
}

// What a look finds came after the look before, its last character by the look: as much
// of it is due at once as the line could have brought since then. What woke the machine
// came in one piece and may have been held by an adapter: all of it is due, up to a
// FIFO's worth.
TEST(LinePaceTest, ARunIsDueAsFarAsTheLineCouldHaveBroughtIt) {
  const struct {
    const char* what;
    size_t count;
    uint64_t sinceUs;
    size_t due;
  } cases[] = {
      {"a step's look", 5, 100000 - 6000, 5},
      {"a look 2 ms after the last", 5, 100000 - 2000, 2},
      {"the end of a 20 ms Delay", 20, 100000 - 20000, platform::kLateHandOverCharacters},
      {"bytes that woke the machine", 5, 0, 5},
      {"an adapter's chunk", 16, 0, 16},
      {"a burst that woke the machine", 3000, 0, platform::kLateHandOverCharacters},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinePace pace;
    pace.Arrived(0, c.sinceUs, 100000);
    EXPECT_EQ(pace.TakeDue(c.count, 100000), c.due);
  }
}

TEST(LinePaceTest, TheMachineWakesEveryFewMillisecondsAndNotAtAllWhenNothingWaits) {
  LinePace pace;
  pace.Arrived(0, 0, 0);
  pace.TakeDue(100, 0);
  EXPECT_EQ(pace.NextDueUs(0), std::nullopt);
  EXPECT_EQ(pace.NextDueUs(1), 1041u);
  EXPECT_EQ(pace.NextDueUs(99), 3u * 1041) << "three characters a wake at 9600 baud";
  pace.SetLine({300, 8, 'N', 1});
  EXPECT_EQ(pace.NextDueUs(99), 1041u) << "one a wake when each takes longer than that";
}

// An adapter's 16-byte chunks of a stream at the line's full rate, each read when its
// last byte is due, some of them late and the one after on time: every chunk is due
// whole when it is read, so the stream never trails the line. A writer that outpaces
// the line is held to it.
TEST(LinePaceTest, ChunksAtTheLinesFullRateAreDueWhenRead) {
  const uint64_t character = platform::CharacterTimeUs(LineSettings{});
  const uint64_t period = 16 * character;
  const uint64_t lateness[] = {0, 3000, 0, 0, 9000, 0, 1000, 2000, 0, 15000, 0};
  LinePace pace;
  for (size_t chunk = 0; chunk < 1100; ++chunk) {
    const uint64_t readUs = 1000000 + (chunk + 1) * period + lateness[chunk % std::size(lateness)];
    pace.Arrived(0, 0, readUs);
    ASSERT_EQ(pace.TakeDue(16, readUs), 16u) << "chunk " << chunk;
  }
  size_t taken = 0;
  for (uint64_t readUs = 60000000; readUs < 61000000; readUs += 2000) {
    pace.Arrived(0, 0, readUs);
    taken += pace.TakeDue(16, readUs);
  }
  EXPECT_LE(taken, 1000000 / character + platform::kLineCreditCharacters)
      << "16 bytes every 2 ms";
}

}  // namespace
