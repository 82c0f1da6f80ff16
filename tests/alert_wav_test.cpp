// Every alert pattern, recorded by the WAV backend, sounds as its Morse letter: tones of
// 50 and 150 ms at alertFrequency, 100 ms before each, 150 ms after the last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/alerts.h"
#include "platform/host/speaker_choice.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"

namespace {

constexpr int kSamplesPerMs = 8;  // the recorder's 8 kHz

struct Segment {
  bool tone;
  int ms;
  bool operator==(const Segment&) const = default;
};

// The recording of one alert as runs of tone and silence, and the tone's cycles.
struct Recording {
  std::vector<Segment> runs;
  int cycles = 0;
};

Recording RecordAlert(const char* pattern, uint16_t frequency) {
  char path[] = "/tmp/telvara-alert-XXXXXX";
  close(mkstemp(path));
  setenv("TELVARA_SPEAKER", (std::string("wav:") + path).c_str(), 1);
  platform::OpenSpeaker();
  unsetenv("TELVARA_SPEAKER");
  settings.alertFrequency = frequency;
  Alert(pattern);
  platform::CloseSpeaker();
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  unlink(path);
  Recording r;
  int16_t previous = 0;
  for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
    const int16_t s = int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    const bool tone = s != 0;
    if (r.runs.empty() || r.runs.back().tone != tone) r.runs.push_back({tone, 0});
    r.runs.back().ms++;
    if (s > 0 && previous <= 0) r.cycles++;
    previous = s;
  }
  for (Segment& run : r.runs) run.ms /= kSamplesPerMs;
  return r;
}

std::vector<Segment> Expected(std::string_view pattern) {
  std::vector<Segment> runs;
  for (char c : pattern.substr(0, 4)) {
    if (c != 'P' && c != 'S') continue;
    runs.push_back({false, 100});
    runs.push_back({true, c == 'P' ? 50 : 150});
  }
  runs.push_back({false, 150});
  return runs;
}

TEST_F(FakeMachineTest, EveryAlertPatternSoundsAsItsMorseLetter) {
  // E, T, B, P, A, L, U, S, C, M, D.
  for (const char* pattern :
       {"P", "S", "SPPP", "PSSP", "PS", "PSPP", "PPS", "PPP", "SPSP", "SS", "SPP"}) {
    const Recording r = RecordAlert(pattern, 1000);
    EXPECT_EQ(r.runs, Expected(pattern)) << pattern;
    int toneMs = 0;
    for (const Segment& run : r.runs) toneMs += run.tone ? run.ms : 0;
    EXPECT_EQ(r.cycles, toneMs) << pattern;  // one cycle a millisecond: 1000 Hz
  }
}

TEST_F(FakeMachineTest, AlertsFollowTheConfiguredFrequency) {
  const Recording r = RecordAlert("S", 2000);
  EXPECT_EQ(r.cycles, 300);  // 150 ms at 2000 Hz
}

}  // namespace
