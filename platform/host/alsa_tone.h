// The speaker's tone on the sound card through ALSA. Each tone is written whole when
// it starts (longer than any tone the program holds) and cut off when it stops, so the
// program's own waits time it, as they time the PC speaker. Without a sound device the
// tone is silence: nothing is reported, since the speaker cannot fail.
#pragma once

#include "platform/pc/tone_output.h"

namespace platform {

// Opens the "default" playback device as the speaker's output; nullptr (silence) where
// none opens.
ToneOutput* OpenAlsaTone();

}  // namespace platform
