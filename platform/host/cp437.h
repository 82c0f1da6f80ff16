// Code page 437, the PC's character set, against Unicode. All 256 bytes are glyphs on the
// PC screen, the control codes 01h-1Fh and 7Fh included (the smiley, the arrows, the
// house), which is why the general converters (iconv) that turn them into controls do not
// serve here.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The glyph the PC shows for a byte. Byte 00h shows as a blank.
char32_t Cp437ToUnicode(uint8_t ch);

// The byte whose glyph is c, for keyboard input; none when code page 437 lacks it.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// A printable ASCII character that stands for the glyph on a terminal that can show
// neither the glyph nor a line-drawing character (accents dropped, lines as - | +).
char Cp437ToAscii(uint8_t ch);

}  // namespace platform
