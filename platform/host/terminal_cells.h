// A PC cell as an ncurses character: a wide character with attributes and a colour pair.
// A byte's glyph is chosen once: its Unicode character where the locale can show it in one
// column, else the nearest character of the terminal's line-drawing set, else a plain
// ASCII stand-in. Colour pairs are made once for every foreground and background.
#pragma once

#include <array>

#include "platform/host/cell_style.h"
#include "platform/pc/video.h"

#define NCURSES_NOMACROS
#include <ncurses.h>

namespace platform {

class TerminalCells {
 public:
  // Once ncurses is set up: chooses the colours (none under NO_COLOR or on a terminal
  // without them), makes the colour pairs and the glyph of every byte.
  HostColours Start();
  cchar_t CharOf(Cell cell) const;

 private:
  struct Glyph {
    wchar_t ch = L' ';
    attr_t extra = A_NORMAL;  // A_ALTCHARSET for a line-drawing character
  };
  static Glyph GlyphOf(uint8_t ch);
  int Foregrounds() const;
  bool Hidden(const CellStyle& style) const;
  short PairOf(int foreground, int background) const;
  void MakePairs() const;

  HostColours colours_ = HostColours::kNone;
  std::array<Glyph, 256> glyphs_;
};

}  // namespace platform
