// The PC speaker: one switch, on at a frequency or off, that drives the chosen backend.
// As on the PC, a frequency below 19 Hz cannot be set on the timer, so such a request
// changes nothing, while the program's waits still take their time. Only real switches
// reach the backend and the tests' record: what the operator would hear.
#include "platform/pc/speaker.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/exit.h"
#include "platform/host/alsa_tone.h"
#include "platform/host/wav_recorder.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_setup.h"
#include "platform/pc/timer.h"

namespace platform {
namespace {

inline constexpr uint16_t kLowestToneHz = 19;
inline constexpr uint16_t kBellFrequencyHz = 800;
inline constexpr unsigned kBellMs = 100;

enum class SpeakerBackend { kNone, kAlsa, kWav, kRecorder };

struct SpeakerState {
  SpeakerBackend backend = SpeakerBackend::kNone;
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
  switch (speaker.backend) {
    case SpeakerBackend::kNone:
      break;
    case SpeakerBackend::kAlsa:
      frequencyHz ? AlsaToneStart(frequencyHz) : AlsaToneStop();
      break;
    case SpeakerBackend::kWav:
      WavRecorderSwitch(frequencyHz);
      break;
    case SpeakerBackend::kRecorder:
      speaker.record.push_back({NowMs(), frequencyHz});
      break;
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

void OpenSpeaker() {
  CloseSpeaker();
  AddPlatformCleanup(CloseSpeaker);
  const std::string choice = SetupValue("TELVARA_SPEAKER").value_or("");
  if (choice == "none") return;
  if (choice.starts_with("wav:")) {
    const std::string path(choice.substr(4));
    if (const std::string failure = OpenWavRecorder(path); failure.empty()) {
      speaker.backend = SpeakerBackend::kWav;
    } else {
      std::fprintf(stderr, "telvara: TELVARA_SPEAKER: %s: %s; the speaker stays silent\n",
                   path.c_str(), failure.c_str());
    }
    return;
  }
  if (!choice.empty() && choice != "alsa") {
    std::fprintf(stderr,
                 "telvara: TELVARA_SPEAKER=%s is not none, alsa or wav:FILE; the speaker "
                 "stays silent\n",
                 choice.c_str());
    return;
  }
  if (OpenAlsaTone()) speaker.backend = SpeakerBackend::kAlsa;
}

void CloseSpeaker() {
  SpeakerOff();
  if (speaker.backend == SpeakerBackend::kAlsa) CloseAlsaTone();
  if (speaker.backend == SpeakerBackend::kWav) CloseWavRecorder();
  speaker.backend = SpeakerBackend::kNone;
}

void RecordSpeaker() {
  CloseSpeaker();
  speaker.backend = SpeakerBackend::kRecorder;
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
