// Event patterns as Morse letters on the speaker. Every pattern blocks for its whole
// length; the receive interrupt keeps buffering meanwhile.
#include "link/alerts.h"

#include "config/settings.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"

namespace {

constexpr unsigned kElementGapMs = 100;
constexpr unsigned kDotMs = 50;
constexpr unsigned kDashMs = 150;
constexpr unsigned kPatternEndMs = 150;
constexpr unsigned kBellMs = 50;
constexpr size_t kMaxElements = 4;

void MorseElement(unsigned toneMs) {
  platform::Delay(kElementGapMs);
  platform::SpeakerOn(settings.alertFrequency);
  platform::Delay(toneMs);
  platform::SpeakerOff();
}

}  // namespace

void PlayTone(uint8_t ms, uint16_t frequency) {
  platform::SpeakerOn(frequency);
  platform::Delay(ms);
  platform::SpeakerOff();
}

void MorseDot() {
  MorseElement(kDotMs);
}

void MorseDash() {
  MorseElement(kDashMs);
}

void PlayMorse(std::string_view pattern) {
  for (size_t i = 0; i < kMaxElements && i < pattern.size(); ++i) {
    if (pattern[i] == 'P') MorseDot();
    if (pattern[i] == 'S') MorseDash();
  }
  platform::Delay(kPatternEndMs);
}

void Alert(std::string_view pattern) {
  if (settings.alertKind == 'b') {
    PlayTone(kBellMs, settings.alertFrequency);
  } else if (settings.alertKind == 'm') {
    PlayMorse(pattern);
  }
}
