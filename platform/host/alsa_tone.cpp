// ALSA playback in non-blocking mode: a start drops whatever still plays, prepares the
// device and queues kToneMs of square wave; a stop drops it at once. ALSA reports its
// errors on stderr unless told otherwise, and stderr is the operator's terminal, so a
// silent error handler is installed before anything else is asked of it.
#include "platform/host/alsa_tone.h"

#include <alsa/asoundlib.h>

#include <vector>

namespace platform {
namespace {

inline constexpr unsigned kRateHz = 48000;
inline constexpr unsigned kToneMs = 300;       // the longest tone is 255 ms
inline constexpr unsigned kBufferUs = 500000;  // holds a whole tone
inline constexpr int16_t kAmplitude = 6000;

snd_pcm_t* pcm = nullptr;
std::vector<int16_t> wave;

void SilentError(const char*, int, const char*, int, const char*, ...) {}

void FillSquareWave(uint16_t frequencyHz) {
  wave.resize(kRateHz * kToneMs / 1000);
  uint32_t phase = 0;  // in 1/kRateHz of a cycle
  for (int16_t& sample : wave) {
    sample = 2 * phase < kRateHz ? kAmplitude : int16_t(-kAmplitude);
    phase = (phase + frequencyHz) % kRateHz;
  }
}

void Start(uint16_t frequencyHz) {
  if (!pcm) return;
  snd_pcm_drop(pcm);
  if (snd_pcm_prepare(pcm) < 0) return;
  FillSquareWave(frequencyHz);
  snd_pcm_writei(pcm, wave.data(), wave.size());
  // The device would wait for a full buffer before it plays: start it now.
  if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
}

void Stop() {
  if (pcm) snd_pcm_drop(pcm);
}

void ClosePcm() {
  if (!pcm) return;
  snd_pcm_close(pcm);
  pcm = nullptr;
}

class AlsaTone : public ToneOutput {
 public:
  void Switch(uint16_t frequencyHz) override { frequencyHz ? Start(frequencyHz) : Stop(); }
  void Close() override { ClosePcm(); }
};
AlsaTone alsaTone;

}  // namespace

ToneOutput* OpenAlsaTone() {
  snd_lib_error_set_handler(SilentError);
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm = nullptr;
    return nullptr;
  }
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRateHz, 1,
                         kBufferUs) < 0) {
    ClosePcm();
    return nullptr;
  }
  return &alsaTone;
}

}  // namespace platform
