// When the renderer draws, with the times handed in: a burst once it is quiet, a stream a
// line at a time and its end at once, never two frames within the interval.
#include "platform/host/render_pace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace platform;

// One call on the pace: a frame drawn, a key typed, or a look with the line quiet or
// streaming.
struct Step {
  uint64_t atMs;
  bool rendered;
  bool streaming;
  std::optional<ScreenSeen> seen;
  bool typed = false;
};

Step Drawn(uint64_t atMs) {
  return {atMs, true, false, std::nullopt};
}
Step Quiet(uint64_t atMs, std::optional<ScreenSeen> seen) {
  return {atMs, false, false, seen};
}
Step Streaming(uint64_t atMs, std::optional<ScreenSeen> seen) {
  return {atMs, false, true, seen};
}
Step Key(uint64_t atMs) {
  return {atMs, false, false, std::nullopt, true};
}

constexpr auto kShown = ScreenSeen::kShown;
constexpr auto kWaiting = ScreenSeen::kWaiting;
constexpr auto kChanged = ScreenSeen::kChanged;
constexpr std::nullopt_t kAsBefore = std::nullopt;

TEST(RenderPaceTest, WhenTheHeldBackFrameIsDue) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<uint64_t> due;
  };
  const std::vector<Case> cases = {
      {"nothing waits", {Drawn(1000), Quiet(1005, kShown)}, std::nullopt},
      {"the first change after a quiet spell: already due",
       {Drawn(1000), Quiet(1300, kChanged)},
       1200},
      {"a change within the interval of a frame", {Drawn(1000), Quiet(1002, kChanged)}, 1010},
      {"a burst, once quiet", {Drawn(1000), Quiet(1020, kChanged), Quiet(1023, kChanged)}, 1029},
      {"a screen as the last look found it keeps that look's time",
       {Drawn(1000), Quiet(1020, kChanged), Quiet(1024, kWaiting)},
       1026},
      {"nothing written since the last look keeps its time",
       {Drawn(1000), Quiet(1020, kChanged), Quiet(1024, kAsBefore)},
       1026},
      {"a burst that goes on: at most 200 ms after the last frame",
       {Drawn(1000), Quiet(1190, kChanged), Quiet(1195, kChanged), Quiet(1199, kChanged)},
       1200},
      {"a stream's text that stops coming waits longer than a chunk's period",
       {Drawn(1000), Streaming(1020, kChanged), Streaming(1057, kAsBefore)},
       1070},
      {"a stream, with the first change 200 ms after the last frame",
       {Drawn(1000), Streaming(1201, kChanged)},
       1201},
      {"a stream's end, at once",
       {Drawn(1000), Streaming(1020, kChanged), Quiet(1022, kAsBefore)},
       1020},
      {"a stream's end within the interval of a frame",
       {Drawn(1000), Streaming(1002, kChanged), Quiet(1004, kChanged)},
       1010},
      {"a stream's end with nothing held back is forgotten",
       {Drawn(1000), Streaming(1020, kShown), Quiet(1030, kShown), Quiet(1040, kChanged)},
       1046},
      {"a key's echo, at once while a line streams",
       {Drawn(1000), Streaming(1020, kChanged), Key(1030), Streaming(1034, kChanged)},
       1034},
      {"a key's echo within the interval of a frame",
       {Drawn(1000), Key(1001), Streaming(1003, kChanged)},
       1010},
      {"what the screen showed before the key is not its echo",
       {Drawn(1000), Streaming(1020, kChanged), Key(1022), Streaming(1024, kWaiting)},
       1070},
      {"a frame drawn ends the wait",
       {Drawn(1000), Quiet(1020, kChanged), Drawn(1026)},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderPace pace;
    for (const Step& step : c.steps) {
      if (step.rendered) {
        pace.Rendered(step.atMs);
      } else if (step.typed) {
        pace.Typed();
      } else {
        pace.Look(step.atMs, step.streaming, step.seen);
      }
    }
    EXPECT_EQ(pace.DueMs(), c.due);
  }
}

}  // namespace
