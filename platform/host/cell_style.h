// How a PC attribute byte looks on the host terminal. The colour adapter's byte is
// foreground bits 0-3 (bit 3 bright), background bits 4-6, bit 7 blink; the PC numbers its
// colours blue-first (1 blue, 4 red), ANSI red-first, so every colour is renumbered. The
// monochrome adapter knows no colours, only normal, bright, underlined, reverse and
// invisible cells, which the host's own foreground and background show.
#pragma once

#include <cstdint>

namespace platform {

enum class HostColours {
  kNone,     // monochrome
  kEight,    // ANSI 0-7; a bright foreground shows bold
  kSixteen,  // ANSI 0-15; a bright foreground is its own colour
};

struct CellStyle {
  int foreground = 7;  // ANSI colour number; unused in monochrome
  int background = 0;  // ANSI colour number 0-7; unused in monochrome
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // shown as a blank
  bool operator==(const CellStyle&) const = default;
};

// ANSI number of PC colour 0-15.
int AnsiColour(int pcColour);

CellStyle StyleOf(uint8_t attr, HostColours colours);

}  // namespace platform
