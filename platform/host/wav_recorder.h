// The speaker's signal as a WAV file: mono 16-bit PCM at 8 kHz, a square wave at the
// tone's frequency while the speaker is on and silence between, over the whole time the
// recorder is open. The timeline is machine time (NowMs), so under the virtual clock the
// file holds exactly the tones and pauses the program timed.
#pragma once

#include <string>

#include "platform/pc/tone_output.h"

namespace platform {

inline constexpr unsigned kWavRateHz = 8000;

// Starts the file at machine time now: the recorder as the speaker's output, or nullptr
// with why it cannot be in failure. Its Close writes the signal up to then and completes
// the header.
ToneOutput* OpenWavRecorder(const std::string& path, std::string& failure);

}  // namespace platform
