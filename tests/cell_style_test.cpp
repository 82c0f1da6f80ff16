// How attribute bytes look on the host: PC colours renumbered to ANSI, bright and blink,
// and the monochrome adapter's five looks.
#include "platform/host/cell_style.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(CellStyleTest, PcColoursInAnsiOrder) {
  // black blue green cyan red magenta brown grey, then their bright forms
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansi[pc]) << "PC colour " << pc;
}

CellStyle Colours(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  style.bold = bold;
  style.blink = blink;
  return style;
}

CellStyle Mono(bool bold, bool blink, bool reverse, bool underline, bool invisible) {
  CellStyle style;
  style.bold = bold;
  style.blink = blink;
  style.reverse = reverse;
  style.underline = underline;
  style.invisible = invisible;
  return style;
}

TEST(CellStyleTest, ColourAttributes) {
  const struct {
    uint8_t attr;
    HostColours colours;
    CellStyle style;
  } cases[] = {
      {0x07, HostColours::kSixteen, Colours(7, 0)},
      {0x1E, HostColours::kSixteen, Colours(11, 4)},  // yellow on blue
      {0x1E, HostColours::kEight, Colours(3, 4, true)},
      {0x4F, HostColours::kSixteen, Colours(15, 1)},  // white on red
      {0x4F, HostColours::kEight, Colours(7, 1, true)},
      {0x62, HostColours::kSixteen, Colours(2, 3)},  // green on brown
      {0x30, HostColours::kEight, Colours(0, 6)},    // black on cyan
      {0xCE, HostColours::kSixteen, Colours(11, 1, false, true)},
      {0xF8, HostColours::kEight, Colours(0, 7, true, true)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleOf(c.attr, c.colours), c.style) << "attribute " << int(c.attr);
  }
}

TEST(CellStyleTest, MonochromeAttributes) {
  const struct {
    uint8_t attr;
    CellStyle style;
  } cases[] = {
      {0x07, Mono(false, false, false, false, false)},
      {0x0F, Mono(true, false, false, false, false)},
      {0x70, Mono(false, false, true, false, false)},
      {0x78, Mono(true, false, true, false, false)},
      {0xF0, Mono(false, true, true, false, false)},
      {0x01, Mono(false, false, false, true, false)},
      {0x09, Mono(true, false, false, true, false)},
      {0x87, Mono(false, true, false, false, false)},
      {0x17, Mono(false, false, false, false, false)},  // no colours: the background is lost
      {0x00, Mono(false, false, false, false, true)},
      {0x08, Mono(true, false, false, false, true)},
      {0x80, Mono(false, true, false, false, true)},
      {0x88, Mono(true, true, false, false, true)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleOf(c.attr, HostColours::kNone), c.style) << "attribute " << int(c.attr);
  }
}

}  // namespace
