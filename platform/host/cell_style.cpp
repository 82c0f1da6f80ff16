// Attribute bytes to host styles, for the colour and the monochrome adapter.
#include "platform/host/cell_style.h"

namespace platform {
namespace {

inline constexpr uint8_t kForeground = 0x0F;
inline constexpr uint8_t kBright = 0x08;
inline constexpr uint8_t kBackground = 0x70;
inline constexpr uint8_t kBlink = 0x80;
inline constexpr int kBackgroundShift = 4;
inline constexpr int kAnsiBright = 8;

// The monochrome adapter decodes the byte without its bright and blink bits.
inline constexpr uint8_t kMonoPattern = 0x77;
inline constexpr uint8_t kMonoInvisible = 0x00;
inline constexpr uint8_t kMonoUnderline = 0x01;
inline constexpr uint8_t kMonoReverse = 0x70;  // background bits all set

// ANSI number of PC colours 0-7: black blue green cyan red magenta brown grey.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle MonochromeStyle(uint8_t attr) {
  CellStyle style;
  style.blink = (attr & kBlink) != 0;
  style.bold = (attr & kBright) != 0;
  const uint8_t pattern = attr & kMonoPattern;
  style.invisible = pattern == kMonoInvisible;
  style.underline = pattern == kMonoUnderline;
  style.reverse = (attr & kBackground) == kMonoReverse;
  return style;
}

}  // namespace

int AnsiColour(int pcColour) {
  const int base = kAnsiOfPc[pcColour & 7];
  return (pcColour & kBright) ? base + kAnsiBright : base;
}

CellStyle StyleOf(uint8_t attr, HostColours colours) {
  if (colours == HostColours::kNone) return MonochromeStyle(attr);
  CellStyle style;
  const int foreground = attr & kForeground;
  style.background = AnsiColour((attr & kBackground) >> kBackgroundShift);
  style.blink = (attr & kBlink) != 0;
  if (colours == HostColours::kSixteen) {
    style.foreground = AnsiColour(foreground);
  } else {
    style.foreground = AnsiColour(foreground & ~kBright);
    style.bold = (foreground & kBright) != 0;
  }
  return style;
}

}  // namespace platform
