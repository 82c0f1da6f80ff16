// The one line on row 25 through which every error and notice reaches the operator.
#pragma once

#include <cstdint>
#include <string_view>

// sound 'n': silent; any other value: three tones (unless alerts are off).
void ShowMessage(std::string_view text, char sound);
void WaitKeyOrTimeout(uint16_t ms);
