// What the speaker drives: a sound card, a WAV file. The speaker knows only this; the
// host's outputs implement it and are connected at power-on.
#pragma once

#include <cstdint>

namespace platform {

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // The tone from now on: a square wave at frequencyHz, or silence for 0.
  virtual void Switch(uint16_t frequencyHz) = 0;
  // The speaker is done with the output (a WAV file gets its sizes).
  virtual void Close() = 0;
};

}  // namespace platform
