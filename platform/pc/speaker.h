// The PC speaker: on at a frequency or off, driving one tone output (tone_output.h),
// silent without one. Tests install a recorder instead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/tone_output.h"

namespace platform {

void SpeakerOn(uint16_t frequencyHz);
void SpeakerOff();

// The output the speaker drives from now on (nullptr: silence); the one before is closed.
void ConnectToneOutput(ToneOutput* output);
// Switches the speaker off and closes its output (finishing a WAV file).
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
