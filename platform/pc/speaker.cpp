// The PC speaker: one switch, on at a frequency or off, that drives the tone output.
// As on the PC, a frequency below 19 Hz cannot be set on the timer, so such a request
// changes nothing, while the program's waits still take their time. Only real switches
// reach the output and the tests' record: what the operator would hear.
#include "platform/pc/speaker.h"

#include <optional>

#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"

namespace platform {
namespace {

inline constexpr uint16_t kLowestToneHz = 19;
inline constexpr uint16_t kBellFrequencyHz = 800;
inline constexpr unsigned kBellMs = 100;

struct SpeakerState {
  ToneOutput* output = nullptr;
  bool recording = false;   // the tests' record takes the switches instead
  uint16_t soundingHz = 0;  // 0: silent
  std::vector<SpeakerEvent> record;
  std::optional<uint64_t> bellEndsMs;  // while the console bell sounds
};
SpeakerState speaker;

// The console bell sounds while the program goes on; a BEL that comes while it still
// sounds adds nothing, so 200 BELs from the far end cannot hold the screen for 20 s.
class BellTimer : public EventSource {
 public:
  std::optional<uint64_t> DueMs() const override { return speaker.bellEndsMs; }
  void Service(short) override;
};
BellTimer bellTimer;

// A tone switched by anyone else ends the bell's claim on the speaker.
void ForgetBell() {
  speaker.bellEndsMs.reset();
  RemoveEventSource(&bellTimer);
}

void Switch(uint16_t frequencyHz) {
  speaker.soundingHz = frequencyHz;
  if (speaker.recording) {
    speaker.record.push_back({NowMs(), frequencyHz});
  } else if (speaker.output) {
    speaker.output->Switch(frequencyHz);
  }
}

void BellTimer::Service(short) {
  if (!speaker.bellEndsMs || NowMs() < *speaker.bellEndsMs) return;
  ForgetBell();
  if (speaker.soundingHz != 0) Switch(0);
}

}  // namespace

void SpeakerOn(uint16_t frequencyHz) {
  if (frequencyHz < kLowestToneHz || frequencyHz == speaker.soundingHz) return;
  ForgetBell();
  Switch(frequencyHz);
}

void SpeakerOff() {
  ForgetBell();
  if (speaker.soundingHz != 0) Switch(0);
}

void ConnectToneOutput(ToneOutput* output) {
  CloseSpeaker();
  speaker.output = output;
}

void CloseSpeaker() {
  SpeakerOff();
  if (speaker.output) speaker.output->Close();
  speaker.output = nullptr;
  speaker.recording = false;
}

void RecordSpeaker() {
  CloseSpeaker();
  speaker.recording = true;
  speaker.record.clear();
}

const std::vector<SpeakerEvent>& SpeakerRecord() {
  return speaker.record;
}

void ConsoleBell() {
  if (speaker.bellEndsMs) return;
  SpeakerOn(kBellFrequencyHz);
  speaker.bellEndsMs = NowMs() + kBellMs;
  AddEventSource(&bellTimer);
}

}  // namespace platform
