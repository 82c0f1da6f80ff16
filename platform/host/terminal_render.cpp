// The renderer keeps the frame it last showed and gives ncurses only the cells that differ
// from it, each as a wide character with attributes and a colour pair (terminal_cells.h);
// ncurses then finds the cheapest output.
#include "platform/host/terminal_render.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/render_pace.h"
#include "platform/host/terminal.h"
#include "platform/host/terminal_cells.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"

namespace platform {
namespace {

inline constexpr int kCursorInvisible = 0;
inline constexpr int kCursorNormal = 1;
inline constexpr int kCursorBlock = 2;
inline constexpr int kCursorUnknown = -1;

struct Renderer {
  bool active = false;
  TerminalCells cells;
  Screen shown{};
  bool shownValid = false;
  int cursorShown = kCursorUnknown;
  bool noticeShown = false;
  int noticeColumns = 0, noticeRows = 0;
  uint64_t writesShown = 0;  // VideoWrites() when shown last matched video memory
  Screen asked{};            // the cells and cursor the last look found not shown
  CursorInfo cursorAsked{0xFF, 0xFF, 0, 0};
  uint64_t writesLooked = 0;  // VideoWrites() and the cursor at the last ask
  CursorInfo cursorLooked{0xFF, 0xFF, 0, 0};
  CursorInfo cursorPlaced{0xFF, 0xFF, 0, 0};  // the BIOS cursor at the last update
  RenderPace pace;
};
Renderer renderer;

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
  for (int i = 0; i < count; ++i) {
    if (renderer.shownValid && renderer.shown[i] == cells[i]) continue;
    const cchar_t out = renderer.cells.CharOf(cells[i]);
    mvwadd_wch(stdscr, i / kColumns, i % kColumns, &out);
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
  wmove(stdscr, cursor.row, cursor.column);
}

std::vector<std::string> NoticeLines(int columns, int rows) {
  const std::string need = "TELVARA needs a terminal of at least " + std::to_string(kColumns) +
                           " x " + std::to_string(VideoRows());
  const std::string have =
      "(this one is " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
  if (need.size() + 1 + have.size() <= size_t(columns)) return {need + " " + have};
  return {need, have};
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
  renderer.pace.Rendered(NowMs());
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

// Nothing written and the cursor where it was at the last look: what was found then
// holds, and the cells are not compared.
std::optional<ScreenSeen> LookAtScreen() {
  const CursorInfo cursor = BiosGetCursor();
  const uint64_t writes = VideoWrites();
  if (writes == renderer.writesLooked && SameCursor(cursor, renderer.cursorLooked)) {
    return std::nullopt;
  }
  renderer.writesLooked = writes;
  renderer.cursorLooked = cursor;
  const Screen& cells = VideoCells();
  const bool cellsShown =
      renderer.shownValid && (writes == renderer.writesShown || SameCells(cells, renderer.shown));
  if (renderer.noticeShown || (cellsShown && SameCursor(cursor, renderer.cursorPlaced))) {
    return ScreenSeen::kShown;
  }
  if (SameCells(cells, renderer.asked) && SameCursor(cursor, renderer.cursorAsked)) {
    return ScreenSeen::kWaiting;
  }
  renderer.asked = cells;
  renderer.cursorAsked = cursor;
  return ScreenSeen::kChanged;
}

// A frame held back by the renderer's pace is drawn when its time comes.
class DeferredRenderSource : public EventSource {
 public:
  std::optional<uint64_t> DueMs() const override {
    if (!renderer.active) return std::nullopt;
    return renderer.pace.DueMs();
  }
  void Service(short) override { RenderTerminal(true); }
};
DeferredRenderSource deferredRender;

}  // namespace

HostColours StartRenderer() {
  renderer = Renderer{};
  const HostColours colours = renderer.cells.Start();
  renderer.active = true;
  return colours;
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

// Without force, the render is only asked for: the pace draws it when its time comes.
void RenderTerminal(bool force) {
  if (!renderer.active) return;
  if (force) {
    Render();
  } else {
    renderer.pace.Look(NowMs(), AnyStreaming(), LookAtScreen());
  }
}

}  // namespace platform
