// What the speaker plays for each alert pattern and setting, in virtual time.
#include "link/alerts.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "fake_machine.h"
#include "platform/pc/machine.h"
#include "platform/pc/speaker.h"

namespace {

using platform::SpeakerEvent;

// The kind decides how the pattern is used: 'm' plays its elements, 'b' gives one 50 ms tone
// whatever the pattern, and 'n' stays silent and takes no time.
struct AlertCase {
  const char* pattern;
  char kind;
  std::vector<SpeakerEvent> events;  // times from the start of the alert
  uint64_t lengthMs;
};

class AlertsTest : public FakeMachineTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertsTest, PlaysThePatternWithItsTimings) {
  const AlertCase& c = GetParam();
  settings.alertKind = c.kind;
  const uint64_t start = platform::NowMs();
  Alert(c.pattern);
  std::vector<SpeakerEvent> played;
  // The record holds times on the virtual clock, so the start is subtracted to compare them with
  // the table. A frequency of 0 marks the end of a tone.
  for (SpeakerEvent e : platform::SpeakerRecord())
    played.push_back({e.atMs - start, e.frequencyHz});
  EXPECT_EQ(played, c.events);
  // The closing silence leaves no speaker event, so only the elapsed time can show it. For "PPP"
  // the last event is at 450 ms and the alert ends at 600.
  EXPECT_EQ(platform::NowMs() - start, c.lengthMs);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, AlertsTest,
    ::testing::Values(
        // P: 100 silence, 50 tone, 100, 150, 100, 150, 100, 50, then 150 silence.
        AlertCase{"PSSP",
                  'm',
                  {{100, 1000},
                   {150, 0},
                   {250, 1000},
                   {400, 0},
                   {500, 1000},
                   {650, 0},
                   {750, 1000},
                   {800, 0}},
                  950},
        AlertCase{
            "PPP", 'm', {{100, 1000}, {150, 0}, {250, 1000}, {300, 0}, {400, 1000}, {450, 0}}, 600},
        // Only four elements are played.
        AlertCase{"PPPPS",
                  'm',
                  {{100, 1000},
                   {150, 0},
                   {250, 1000},
                   {300, 0},
                   {400, 1000},
                   {450, 0},
                   {550, 1000},
                   {600, 0}},
                  750},
        // Other characters take no time.
        AlertCase{"xS", 'm', {{100, 1000}, {250, 0}}, 400},
        AlertCase{"SPPP", 'b', {{0, 1000}, {50, 0}}, 50},
        AlertCase{"P", 'b', {{0, 1000}, {50, 0}}, 50}, AlertCase{"SPSP", 'n', {}, 0}),
    [](const ::testing::TestParamInfo<AlertCase>& info) {
      // The kind is part of the name because test names must be unique within the suite and a
      // pattern may be listed under several kinds.
      return std::string(info.param.pattern) + "_" + info.param.kind;
    });

// Both tones start at time 0, which shows that the zero-length one switches on and off without
// moving the clock. The 50 ms tone then ends at 50.
TEST_F(FakeMachineTest, ToneUsesTheGivenFrequencyAndZeroLengthSwitchesAtOnce) {
  PlayTone(0, 440);
  PlayTone(50, 500);
  const auto& r = platform::SpeakerRecord();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], (SpeakerEvent{0, 440}));
  EXPECT_EQ(r[1], (SpeakerEvent{0, 0}));
  EXPECT_EQ(r[2], (SpeakerEvent{0, 500}));
  EXPECT_EQ(r[3], (SpeakerEvent{50, 0}));
}

}  // namespace
