// The keyboard's idle passes: a millisecond of machine time each, waited a run at a time.
#include "platform/pc/keyboard.h"

#include "fake_machine.h"

namespace {

struct IdleCase {
  int passes;
  uint64_t ms;
  size_t waits;
};

// A loop that only tests for keys waits at the first pass of each run; a run that follows
// a whole one with nothing done between them is twice as long, up to a second: the dumb
// terminal on a quiet line wakes the host about once a second instead of ten times.
TEST_F(FakeMachineTest, RunsOfIdlePassesGrowToASecondWhileNothingElseIsDone) {
  const IdleCase cases[] = {{100, 100, 1}, {101, 300, 2}, {1500, 1500, 4}, {2501, 3500, 6}};
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.passes);
    platform::NoteProgramActive();
    platform::KeyPressed();  // the loop's first test waits for nothing
    const uint64_t start = platform::NowMs();
    const size_t waitsBefore = Waits();
    for (int i = 0; i < c.passes; ++i) ASSERT_FALSE(platform::KeyPressed());
    EXPECT_EQ(platform::NowMs() - start, c.ms);
    EXPECT_EQ(Waits() - waitsBefore, c.waits);
  }
}

// However long the run, a key ends its wait when it comes, and the runs start short again.
TEST_F(FakeMachineTest, AKeyEndsALongIdleRunAtOnce) {
  platform::KeyPressed();
  for (int i = 0; i < 800; ++i) platform::KeyPressed();  // into the run of 800
  const uint64_t typed = platform::NowMs() + 37;
  TypeKeysAt(typed, "k");
  while (!platform::KeyPressed()) {
  }
  EXPECT_EQ(platform::NowMs(), typed);
  EXPECT_EQ(platform::ReadKey(), 'k');
  platform::KeyPressed();
  const uint64_t start = platform::NowMs();
  for (int i = 0; i < 100; ++i) platform::KeyPressed();
  EXPECT_EQ(platform::NowMs() - start, 100u) << "a run of a hundred again";
}

}  // namespace
