// The speaker's output as TELVARA_SPEAKER chooses it: "none", "wav:FILE" (the signal of
// the whole run, silences included, as a WAV file), or "alsa", the default, where a
// device opens and silence where none does. Any other value, and a WAV file that cannot
// be written, is said on standard error and leaves the speaker silent.
#pragma once

namespace platform {

// Connects the chosen output to the speaker; the program's end closes it.
void OpenSpeaker();

}  // namespace platform
