// Code page 437: the glyph of each byte, keyboard input back to bytes, and the ASCII
// stand-ins of terminals that show neither Unicode nor line drawing.
#include "platform/host/cp437.h"

#include <gtest/gtest.h>

namespace {

using platform::Cp437ToAscii;
using platform::Cp437ToUnicode;
using platform::UnicodeToCp437;

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    uint8_t ch;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x07, U'•'}, {0x0D, U'♪'},
      {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'},
      {0x82, U'é'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xD9, U'┘'}, {0xDB, U'█'},
      {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.ch), c.glyph) << "byte " << int(c.ch);
  }
}

TEST(Cp437Test, EveryByteIsADistinctGlyphThatComesBackFromTheKeyboard) {
  for (int ch = 1; ch < 256; ++ch) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(ch))), uint8_t(ch)) << "byte " << ch;
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);  // the blank is the space, not byte 00h
}

// Received text reaches the host terminal only as glyphs: no byte may turn into a C0 or
// C1 control character, or DEL, which could start a sequence there.
TEST(Cp437Test, NoByteShowsAsAControlCharacter) {
  for (int ch = 0; ch < 256; ++ch) {
    const char32_t glyph = Cp437ToUnicode(uint8_t(ch));
    EXPECT_GE(glyph, U' ') << "byte " << ch;
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "byte " << ch;
    const char ascii = Cp437ToAscii(uint8_t(ch));
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << "byte " << ch;
  }
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'ő'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(0x9B), std::nullopt);  // C1 CSI
}

TEST(Cp437Test, AsciiStandIns) {
  const struct {
    uint8_t ch;
    char ascii;
  } cases[] = {{'a', 'a'},  {'~', '~'},  {0x00, ' '}, {0x10, '>'}, {0x18, '^'},
               {0x82, 'e'}, {0x8E, 'A'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'},
               {0xCD, '='}, {0xC9, '+'}, {0xC5, '+'}, {0xDB, '#'}, {0xFF, ' '}};
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToAscii(c.ch), c.ascii) << "byte " << int(c.ch);
  }
}

}  // namespace
