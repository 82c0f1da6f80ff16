// The renderer keeps the frame it last showed and gives ncurses only the cells that differ
// from it, each as a wide character with attributes and a colour pair; ncurses then finds
// the cheapest output. A byte's glyph is chosen once: its Unicode character where the
// locale can show it in one column, else the nearest character of the terminal's line-
// drawing set, else a plain ASCII stand-in. Colour pairs are made once for every
// foreground and background.
#include "platform/host/terminal_render.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/line_pace.h"
#include "platform/host/terminal.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"

#define NCURSES_NOMACROS
#include <ncurses.h>

namespace platform {
namespace {

// A screen asked to show without waiting for it is drawn once it has stayed the same
// for kQuietMs (the end of a burst, a typed echo), or with the first change seen
// kStreamingMs after the last frame while text keeps coming, and never twice within
// kRenderIntervalMs. Each frame costs the terminal its cursor moves and colour changes
// besides the cells, so text at the line rate is drawn about a line at a time: a row
// drawn before its text is whole costs its blanks first (one byte a cell without
// background-colour erase) and then the text over them. While a line streams, its text
// comes at each of the line's hand-over steps, so the screen waits kStreamQuietMs, a
// step and its rounding to the millisecond and more; the look that finds the line quiet
// ends the stream, and its last text is drawn then, with no quiet time after it.
inline constexpr uint64_t kRenderIntervalMs = 10;
inline constexpr uint64_t kQuietMs = 6;
inline constexpr uint64_t kStreamQuietMs = kHandOverStepUs / 1000 + 2;
inline constexpr uint64_t kStreamingMs = 100;
inline constexpr int kAnsiColours = 8;
inline constexpr int kCursorInvisible = 0;
inline constexpr int kCursorNormal = 1;
inline constexpr int kCursorBlock = 2;
inline constexpr int kCursorUnknown = -1;

struct Glyph {
  wchar_t ch = L' ';
  attr_t extra = A_NORMAL;  // A_ALTCHARSET for a line-drawing character
};

struct Renderer {
  bool active = false;
  HostColours colours = HostColours::kNone;
  std::array<Glyph, 256> glyphs;
  Screen shown{};
  bool shownValid = false;
  int cursorShown = kCursorUnknown;
  bool noticeShown = false;
  int noticeColumns = 0, noticeRows = 0;
  uint64_t writesShown = 0;  // VideoWrites() when shown last matched video memory
  uint64_t lastRenderMs = 0;
  uint64_t changedMs = 0;  // when a render asked for found the screen changed
  Screen asked{};          // the cells and cursor it found
  CursorInfo cursorAsked{0xFF, 0xFF, 0, 0};
  uint64_t writesLooked = 0;  // VideoWrites() and the cursor at the last ask
  CursorInfo cursorLooked{0xFF, 0xFF, 0, 0};
  bool deferred = false;                      // something changed that is not drawn yet
  bool streaming = false;                     // a line streamed when it was asked
  bool streamEnded = false;                   // and was quiet at a later ask
  CursorInfo cursorPlaced{0xFF, 0xFF, 0, 0};  // the BIOS cursor at the last update
};
Renderer renderer;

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

Glyph GlyphOf(uint8_t ch) {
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

int Foregrounds() {
  return renderer.colours == HostColours::kSixteen ? 2 * kAnsiColours : kAnsiColours;
}

// Text in the colour of its background does not show, as on the PC: such a cell is a
// blank, which any pair with its background draws.
bool Hidden(const CellStyle& style) {
  return renderer.colours != HostColours::kNone && style.foreground == style.background &&
         !style.bold;
}

// Pair 0 is the terminal's own colours, which need not be the PC's black and grey, so
// every pair names both of its colours; a foreground that equals its background needs
// none of its own (Hidden), which leaves the pairs of a terminal with only 64 enough.
short PairOf(int foreground, int background) {
  if (foreground == background) foreground ^= 1;
  const int column = foreground < background ? foreground : foreground - 1;
  return short(1 + background * (Foregrounds() - 1) + column);
}

// The terminal's own colours stay those of pair 0, which no cell uses: ncurses then
// takes the blank lines a scroll brings in as they are, rather than writing a row of
// spaces over each one on a terminal without background-colour erase.
void MakePairs() {
  use_default_colors();
  for (int background = 0; background < kAnsiColours; ++background) {
    for (int foreground = 0; foreground < Foregrounds(); ++foreground) {
      if (foreground != background) {
        init_pair(PairOf(foreground, background), short(foreground), short(background));
      }
    }
  }
}

cchar_t CellChar(Cell cell) {
  const CellStyle style = StyleOf(cell.attr, renderer.colours);
  const bool blank = style.invisible || Hidden(style);
  const Glyph glyph = blank ? Glyph{} : renderer.glyphs[cell.ch];
  attr_t attrs = glyph.extra;
  if (!blank) {
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    if (style.underline) attrs |= A_UNDERLINE;
  }
  const short pair =
      renderer.colours == HostColours::kNone ? 0 : PairOf(style.foreground, style.background);
  const wchar_t text[2] = {glyph.ch, L'\0'};
  cchar_t out{};
  setcchar(&out, text, attrs, pair, nullptr);
  return out;
}

// Returns whether any cell was sent to the terminal.
bool DrawChangedCells() {
  bool changed = false;
  if (renderer.noticeShown) {
    werase(stdscr);
    renderer.noticeShown = false;
    renderer.shownValid = false;
  }
  if (renderer.shownValid && VideoWrites() == renderer.writesShown) return false;
  const Screen& cells = VideoCells();
  const int count = VideoRows() * kColumns;
  const ScreenOrigin origin = ScreenOriginOnTerminal();
  for (int i = 0; i < count; ++i) {
    if (renderer.shownValid && renderer.shown[i] == cells[i]) continue;
    const cchar_t out = CellChar(cells[i]);
    mvwadd_wch(stdscr, origin.row + i / kColumns, origin.column + i % kColumns, &out);
    renderer.shown[i] = cells[i];
    changed = true;
  }
  renderer.shownValid = true;
  renderer.writesShown = VideoWrites();
  return changed;
}

void SetCursorVisibility(int visibility) {
  if (visibility == renderer.cursorShown) return;
  if (curs_set(visibility) == ERR && visibility == kCursorBlock) curs_set(kCursorNormal);
  renderer.cursorShown = visibility;
}

// As the BIOS shows it: hidden by the shape's bit, off the screen, a block from the top
// scan line, otherwise the usual underline.
void PlaceCursor() {
  const CursorInfo cursor = BiosGetCursor();
  if (CursorHidden() || cursor.row >= VideoRows() || cursor.column >= kColumns) {
    SetCursorVisibility(kCursorInvisible);
    return;
  }
  SetCursorVisibility(cursor.startLine == 0 ? kCursorBlock : kCursorNormal);
  const ScreenOrigin origin = ScreenOriginOnTerminal();
  wmove(stdscr, origin.row + cursor.row, origin.column + cursor.column);
}

std::string Count(int n, const std::string& unit) {
  return (n == 1 ? "one" : std::to_string(n)) + " " + unit + (n == 1 ? "" : "s");
}

// What the operator can do where the terminal did not grow when asked.
std::string GrowHint(int columns, int rows) {
  const int taller = VideoRows() - rows, wider = kColumns - columns;
  std::string hint = "make the window ";
  if (taller > 0) hint += Count(taller, "row") + " taller";
  if (taller > 0 && wider > 0) hint += " and ";
  if (wider > 0) hint += Count(wider, "column") + " wider";
  return hint;
}

std::vector<std::string> NoticeLines(int columns, int rows) {
  const std::string need = "TELVARA needs a terminal of at least " + std::to_string(kColumns) +
                           " x " + std::to_string(VideoRows());
  const std::string have =
      "(this one is " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
  const std::string hint = GrowHint(columns, rows);
  if (need.size() + 1 + have.size() <= size_t(columns)) return {need + " " + have, hint};
  return {need, have, hint};
}

void ShowNotice(int columns, int rows) {
  if (renderer.noticeShown && renderer.noticeColumns == columns && renderer.noticeRows == rows) {
    return;
  }
  const std::vector<std::string> lines = NoticeLines(columns, rows);
  werase(stdscr);
  const int top = std::max(0, (rows - int(lines.size())) / 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int left = std::max(0, (columns - int(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + int(i), left, lines[i].c_str(), columns - left);
  }
  SetCursorVisibility(kCursorInvisible);
  renderer.noticeShown = true;
  renderer.noticeColumns = columns;
  renderer.noticeRows = rows;
  renderer.shownValid = false;
}

bool SameCursor(const CursorInfo& a, const CursorInfo& b) {
  return a.row == b.row && a.column == b.column && a.startLine == b.startLine &&
         a.endLine == b.endLine;
}

bool SameCells(const Screen& a, const Screen& b) {
  const auto end = a.begin() + VideoRows() * kColumns;
  return std::equal(a.begin(), end, b.begin());
}

void Render() {
  renderer.lastRenderMs = NowMs();
  renderer.deferred = false;
  renderer.streamEnded = false;
  const int rows = getmaxy(stdscr);
  const int columns = getmaxx(stdscr);
  if (rows < VideoRows() || columns < kColumns) {
    ShowNotice(columns, rows);
  } else {
    // An idle screen costs nothing: no update goes out unless a cell or the cursor moved.
    const CursorInfo cursor = BiosGetCursor();
    const bool cursorMoved = !SameCursor(cursor, renderer.cursorPlaced);
    if (!DrawChangedCells() && !cursorMoved) return;
    renderer.cursorPlaced = cursor;
    PlaceCursor();
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// Nothing written and the cursor where it was at the last ask: what was found then
// holds, and the cells are not compared.
void NoteScreen() {
  const CursorInfo cursor = BiosGetCursor();
  const uint64_t writes = VideoWrites();
  if (writes == renderer.writesLooked && SameCursor(cursor, renderer.cursorLooked)) return;
  renderer.writesLooked = writes;
  renderer.cursorLooked = cursor;
  const Screen& cells = VideoCells();
  const bool cellsShown =
      renderer.shownValid && (writes == renderer.writesShown || SameCells(cells, renderer.shown));
  // While the notice shows, only a change of the terminal's size draws again.
  const bool drawn =
      renderer.noticeShown || (cellsShown && SameCursor(cursor, renderer.cursorPlaced));
  renderer.deferred = !drawn;
  if (drawn || (SameCells(cells, renderer.asked) && SameCursor(cursor, renderer.cursorAsked))) {
    return;
  }
  renderer.asked = cells;
  renderer.cursorAsked = cursor;
  renderer.changedMs = NowMs();
}

// A render asked for without force: what differs from the terminal is drawn when its
// time comes (see DeferredRenderDueMs), which counts from the last change seen here.
void NoteChanges() {
  const bool streaming = AnyStreaming();
  renderer.streamEnded = renderer.streamEnded || (renderer.streaming && !streaming);
  renderer.streaming = streaming;
  NoteScreen();
  if (!renderer.deferred) renderer.streamEnded = false;
}

std::optional<uint64_t> DeferredRenderDueMs() {
  if (!renderer.active || !renderer.deferred) return std::nullopt;
  const uint64_t changed = renderer.changedMs;
  const uint64_t bound = renderer.lastRenderMs + kStreamingMs;
  uint64_t due = 0;
  if (renderer.streamEnded) {
    due = changed;
  } else if (renderer.streaming) {
    // The bound is kept at the look that brings text, not by a wakeup of its own.
    due = changed >= bound ? changed : changed + kStreamQuietMs;
  } else {
    due = std::min(changed + kQuietMs, bound);
  }
  return std::max(due, renderer.lastRenderMs + kRenderIntervalMs);
}

// A frame held back by the renderer's pace is drawn when its time comes.
class DeferredRenderSource : public EventSource {
 public:
  std::optional<uint64_t> DueMs() const override { return DeferredRenderDueMs(); }
  void Service(short) override { RenderTerminal(true); }
};
DeferredRenderSource deferredRender;

}  // namespace

HostColours StartRenderer() {
  renderer = Renderer{};
  renderer.colours = ChooseColours();
  if (renderer.colours != HostColours::kNone) MakePairs();
  for (int ch = 0; ch < 256; ++ch) renderer.glyphs[ch] = GlyphOf(uint8_t(ch));
  renderer.active = true;
  return renderer.colours;
}

EventSource& DeferredRender() {
  return deferredRender;
}

void StopRenderer() {
  renderer.active = false;
}

void ResumeRenderer() {
  renderer.active = true;
}

void RedrawTerminal() {
  if (!renderer.active) return;
  renderer.shownValid = false;
  renderer.noticeShown = false;
  renderer.cursorShown = kCursorUnknown;
  werase(stdscr);
  clearok(curscr, TRUE);
  RenderTerminal(true);
}

void RenderTerminal(bool force) {
  if (!renderer.active) return;
  if (force) {
    Render();
  } else {
    NoteChanges();
  }
}

}  // namespace platform
