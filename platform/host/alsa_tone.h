// The speaker's tone on the sound card through ALSA. Each tone is written whole when
// it starts (longer than any tone the program holds) and cut off when it stops, so the
// program's own waits time it, as they time the PC speaker. Without a sound device the
// tone is silence: nothing is reported, since the speaker cannot fail.
#pragma once

#include <cstdint>

namespace platform {

// Opens the "default" playback device; false (and silence) where none opens.
bool OpenAlsaTone();
// A square wave at frequencyHz, from now until AlsaToneStop.
void AlsaToneStart(uint16_t frequencyHz);
void AlsaToneStop();
void CloseAlsaTone();

}  // namespace platform
