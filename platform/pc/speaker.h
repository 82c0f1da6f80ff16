// The PC speaker. TELVARA_SPEAKER chooses the backend: "none", "wav:FILE" (the signal of
// the whole run, silences included, as a WAV file), or "alsa", the default, where a
// device opens and silence where none does. Any other value, and a WAV file that cannot
// be written, is said on standard error and leaves the speaker silent. Tests install a
// recorder.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

void SpeakerOn(uint16_t frequencyHz);
void SpeakerOff();

// Opens the backend named by TELVARA_SPEAKER; closes it (finishing a WAV file).
void OpenSpeaker();
void CloseSpeaker();

// Tests: every switch of the speaker with its machine time.
struct SpeakerEvent {
  uint64_t atMs;
  uint16_t frequencyHz;  // 0: off
  bool operator==(const SpeakerEvent&) const = default;
};
void RecordSpeaker();
const std::vector<SpeakerEvent>& SpeakerRecord();

}  // namespace platform
