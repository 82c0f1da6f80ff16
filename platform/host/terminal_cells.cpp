// The glyphs and colour pairs of the terminal, made once at start-up.
#include "platform/host/terminal_cells.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "platform/host/cp437.h"

namespace platform {
namespace {

inline constexpr int kAnsiColours = 8;

bool Showable(char32_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, wchar_t(c), &state) != size_t(-1) && wcwidth(wchar_t(c)) == 1;
}

// The character of the terminal's alternate set nearest to a glyph, double lines as
// single ones.
const cchar_t* LineDrawing(char32_t c) {
  // clang-format off
  switch (c) {
    case U'│': case U'║': return WACS_VLINE;
    case U'─': case U'═': return WACS_HLINE;
    case U'┌': case U'╔': case U'╒': case U'╓': return WACS_ULCORNER;
    case U'┐': case U'╗': case U'╕': case U'╖': return WACS_URCORNER;
    case U'└': case U'╚': case U'╘': case U'╙': return WACS_LLCORNER;
    case U'┘': case U'╝': case U'╛': case U'╜': return WACS_LRCORNER;
    case U'├': case U'╠': case U'╞': case U'╟': return WACS_LTEE;
    case U'┤': case U'╣': case U'╡': case U'╢': return WACS_RTEE;
    case U'┬': case U'╦': case U'╤': case U'╥': return WACS_TTEE;
    case U'┴': case U'╩': case U'╧': case U'╨': return WACS_BTEE;
    case U'┼': case U'╬': case U'╪': case U'╫': return WACS_PLUS;
    case U'░': case U'▒': case U'▓': return WACS_CKBOARD;
    case U'█': case U'▄': case U'▌': case U'▐': case U'▀': case U'■': return WACS_BLOCK;
    case U'↑': case U'▲': return WACS_UARROW;
    case U'↓': case U'▼': return WACS_DARROW;
    case U'←': case U'◄': return WACS_LARROW;
    case U'→': case U'►': return WACS_RARROW;
    case U'♦': return WACS_DIAMOND;
    case U'°': return WACS_DEGREE;
    case U'±': return WACS_PLMINUS;
    case U'•': case U'∙': case U'·': return WACS_BULLET;
    case U'≤': return WACS_LEQUAL;
    case U'≥': return WACS_GEQUAL;
    case U'π': return WACS_PI;
    case U'£': return WACS_STERLING;
    default: return nullptr;
  }
  // clang-format on
}

HostColours ChooseColours() {
  const char* noColour = std::getenv("NO_COLOR");
  if ((noColour && *noColour) || !has_colors() || start_color() == ERR) return HostColours::kNone;
  if (COLORS >= 2 * kAnsiColours && COLOR_PAIRS >= 2 * kAnsiColours * kAnsiColours) {
    return HostColours::kSixteen;
  }
  if (COLORS >= kAnsiColours && COLOR_PAIRS >= kAnsiColours * kAnsiColours) {
    return HostColours::kEight;
  }
  return HostColours::kNone;
}

}  // namespace

HostColours TerminalCells::Start() {
  colours_ = ChooseColours();
  if (colours_ != HostColours::kNone) MakePairs();
  for (int ch = 0; ch < 256; ++ch) glyphs_[ch] = GlyphOf(uint8_t(ch));
  return colours_;
}

TerminalCells::Glyph TerminalCells::GlyphOf(uint8_t ch) {
  const char32_t c = Cp437ToUnicode(ch);
  if (Showable(c)) return Glyph{wchar_t(c), A_NORMAL};
  if (const cchar_t* line = LineDrawing(c)) {
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (getcchar(line, text, &attrs, &pair, nullptr) != ERR && text[0] != L'\0') {
      return Glyph{text[0], attrs & A_ALTCHARSET};
    }
  }
  return Glyph{wchar_t(Cp437ToAscii(ch)), A_NORMAL};
}

int TerminalCells::Foregrounds() const {
  return colours_ == HostColours::kSixteen ? 2 * kAnsiColours : kAnsiColours;
}

// Text in the colour of its background does not show, as on the PC: such a cell is a
// blank, which any pair with its background draws.
bool TerminalCells::Hidden(const CellStyle& style) const {
  return colours_ != HostColours::kNone && style.foreground == style.background && !style.bold;
}

// Pair 0 is the terminal's own colours, which need not be the PC's black and grey, so
// every pair names both of its colours; a foreground that equals its background needs
// none of its own (Hidden), which leaves the pairs of a terminal with only 64 enough.
short TerminalCells::PairOf(int foreground, int background) const {
  if (foreground == background) foreground ^= 1;
  const int column = foreground < background ? foreground : foreground - 1;
  return short(1 + background * (Foregrounds() - 1) + column);
}

// The terminal's own colours stay those of pair 0, which no cell uses: ncurses then
// takes the blank lines a scroll brings in as they are, rather than writing a row of
// spaces over each one on a terminal without background-colour erase.
void TerminalCells::MakePairs() const {
  use_default_colors();
  for (int background = 0; background < kAnsiColours; ++background) {
    for (int foreground = 0; foreground < Foregrounds(); ++foreground) {
      if (foreground != background) {
        init_pair(PairOf(foreground, background), short(foreground), short(background));
      }
    }
  }
}

cchar_t TerminalCells::CharOf(Cell cell) const {
  const CellStyle style = StyleOf(cell.attr, colours_);
  const bool blank = style.invisible || Hidden(style);
  const Glyph glyph = blank ? Glyph{} : glyphs_[cell.ch];
  attr_t attrs = glyph.extra;
  if (!blank) {
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    if (style.underline) attrs |= A_UNDERLINE;
  }
  const short pair =
      colours_ == HostColours::kNone ? 0 : PairOf(style.foreground, style.background);
  const wchar_t text[2] = {glyph.ch, L'\0'};
  cchar_t out{};
  setcchar(&out, text, attrs, pair, nullptr);
  return out;
}

}  // namespace platform
