// The speaker's signal as a WAV file: mono 16-bit PCM at 8 kHz, a square wave at the
// tone's frequency while the speaker is on and silence between, over the whole time the
// recorder is open. The timeline is machine time (NowMs), so under the virtual clock the
// file holds exactly the tones and pauses the program timed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr unsigned kWavRateHz = 8000;

// Starts the file at machine time now; why it cannot be, or empty when it records.
std::string OpenWavRecorder(const std::string& path);
// The speaker switches to frequencyHz (0: off) at machine time now.
void WavRecorderSwitch(uint16_t frequencyHz);
// Writes the signal up to now and completes the header.
void CloseWavRecorder();

}  // namespace platform
