// What the speaker sounds: the switches the operator would hear, in virtual time, and
// the WAV recording of a run, measured sample by sample.
#include "platform/pc/speaker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/host/speaker_choice.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"

namespace {

using platform::SpeakerEvent;
using SpeakerTest = FakeMachineTest;

TEST_F(SpeakerTest, RecordsOnlyWhatSounds) {
  platform::SpeakerOn(1000);
  platform::Delay(50);
  platform::SpeakerOn(10);  // below 19 Hz the timer cannot be set: the tone goes on
  platform::Delay(20);
  platform::SpeakerOff();
  platform::SpeakerOff();
  platform::Delay(100);
  platform::SpeakerOn(18);  // no tone, but the pause still takes its time
  platform::Delay(30);
  platform::SpeakerOff();
  platform::SpeakerOn(19);
  platform::SpeakerOn(2000);
  platform::SpeakerOff();
  EXPECT_EQ(platform::SpeakerRecord(),
            (std::vector<SpeakerEvent>{{0, 1000}, {70, 0}, {200, 19}, {200, 2000}, {200, 0}}));
  EXPECT_EQ(platform::NowMs(), 200u);
}

// The bell does not hold the program, and BELs while it sounds add nothing: 200 of
// them from the far end are one short tone, not 20 s of a frozen screen.
TEST_F(SpeakerTest, TheConsoleBellIsAShort800HzToneThatDoesNotQueue) {
  platform::Delay(5);
  for (int i = 0; i < 200; ++i) platform::ConsoleWrite(uint8_t(7));
  EXPECT_EQ(platform::NowMs(), 5u);
  platform::Delay(150);
  platform::ConsoleWrite(uint8_t(7));
  platform::Delay(150);
  EXPECT_EQ(platform::SpeakerRecord(),
            (std::vector<SpeakerEvent>{{5, 800}, {105, 0}, {155, 800}, {255, 0}}));
}

struct Wav {
  std::string bytes;
  uint32_t U32(size_t at) const {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  }
  uint16_t U16(size_t at) const { return uint16_t(U32(at) & 0xFFFF); }
  std::vector<int16_t> Samples() const {
    std::vector<int16_t> s;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) s.push_back(int16_t(U16(at)));
    return s;
  }
};

TEST_F(SpeakerTest, TheWavRecordingHoldsTonesAndSilencesOfTheWholeRun) {
  char path[] = "/tmp/telvara-speaker-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("TELVARA_SPEAKER", (std::string("wav:") + path).c_str(), 1);
  platform::OpenSpeaker();
  unsetenv("TELVARA_SPEAKER");
  platform::Delay(20);
  platform::SpeakerOn(1000);
  platform::Delay(50);
  platform::SpeakerOff();
  platform::Delay(30);
  platform::CloseSpeaker();

  std::ifstream in(path, std::ios::binary);
  const Wav wav{std::string(std::istreambuf_iterator<char>(in), {})};
  unlink(path);
  ASSERT_EQ(wav.bytes.size(), 44u + 800 * 2);  // 100 ms at 8 kHz, 16-bit mono
  EXPECT_EQ(wav.bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.U32(4), 36u + 1600);
  EXPECT_EQ(wav.bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.U16(20), 1);      // PCM
  EXPECT_EQ(wav.U16(22), 1);      // mono
  EXPECT_EQ(wav.U32(24), 8000u);  // samples per second
  EXPECT_EQ(wav.U16(34), 16);     // bits per sample
  EXPECT_EQ(wav.bytes.substr(36, 4), "data");
  EXPECT_EQ(wav.U32(40), 1600u);

  const std::vector<int16_t> s = wav.Samples();
  size_t first = s.size(), last = 0, cycles = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0) continue;
    first = std::min(first, i);
    last = i;
    if (s[i] > 0 && (i == 0 || s[i - 1] <= 0)) ++cycles;
  }
  EXPECT_EQ(first, 160u);  // 20 ms of silence from the start
  EXPECT_EQ(last, 559u);   // a 50 ms tone
  EXPECT_EQ(cycles, 50u);  // at 1000 Hz
}

}  // namespace
