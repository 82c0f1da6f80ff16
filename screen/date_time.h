// Decimal, date and time texts with fixed character positions (others cut them).
#pragma once

#include <cstdint>

#include "base/text.h"

Text NumberText(uint32_t value);
Text DateText();  // "DD.MM.YYYY"
Text TimeText();  // "HH:MM"
