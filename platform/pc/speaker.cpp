// The PC speaker: one switch, on at a frequency or off, that drives the chosen backend.
// As on the PC, a frequency below 19 Hz cannot be set on the timer, so such a request
// changes nothing, while the program's waits still take their time. Only real switches
// reach the backend and the tests' record: what the operator would hear.
#include "platform/pc/speaker.h"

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
};
SpeakerState speaker;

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

}  // namespace

void SpeakerOn(uint16_t frequencyHz) {
  if (frequencyHz < kLowestToneHz || frequencyHz == speaker.soundingHz) return;
  Switch(frequencyHz);
}

void SpeakerOff() {
  if (speaker.soundingHz != 0) Switch(0);
}

void OpenSpeaker() {
  CloseSpeaker();
  AddPlatformCleanup(CloseSpeaker);
  const std::string choice = SetupValue("TELVARA_SPEAKER").value_or("");
  if (choice == "none") return;
  if (choice.starts_with("wav:")) {
    if (OpenWavRecorder(std::string(choice.substr(4)))) speaker.backend = SpeakerBackend::kWav;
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
  SpeakerOn(kBellFrequencyHz);
  Delay(kBellMs);
  SpeakerOff();
}

}  // namespace platform
