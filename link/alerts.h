// Event sounds: patterns of "P" (short) and "S" (long) played as one Morse letter.
#pragma once

#include <cstdint>
#include <string_view>

void PlayTone(uint8_t ms, uint16_t frequency);
void MorseDot();
void MorseDash();
void PlayMorse(std::string_view pattern);
void Alert(std::string_view pattern);
