// The renderer in three parts: the diff from the frame the terminal shows to the frame in
// video memory (frame_diff.h), the pace that says when to draw (render_pace.h), and here
// the ncurses layer that applies a diff, shows the notice of a terminal too small, and
// reads the clock and video memory for the other two. ncurses then finds the cheapest
// output for the cells it is given.
#include "platform/host/terminal_render.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/frame_diff.h"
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
  std::optional<Frame> shown;  // what the terminal shows; none when unknown
  int cursorShown = kCursorUnknown;
  bool noticeShown = false;
  int noticeColumns = 0, noticeRows = 0;
  std::optional<Frame> asked;  // the screen the last look found not shown
  uint64_t writesLooked = 0;   // VideoWrites() and the cursor at the last look
  CursorInfo cursorLooked{0xFF, 0xFF, 0, 0};
  RenderPace pace;
};
Renderer renderer;

Frame VideoFrame() {
  return FrameOf(VideoCells(), VideoRows(), BiosGetCursor(), CursorHidden());
}

// curs_set() is an escape sequence each time, sent only when the visibility changes.
void SetCursorVisibility(int visibility) {
  if (visibility == renderer.cursorShown) return;
  if (curs_set(visibility) == ERR && visibility == kCursorBlock) curs_set(kCursorNormal);
  renderer.cursorShown = visibility;
}

void PlaceCursor(const CursorPlace& place) {
  switch (place.shape) {
    case CursorShape::kInvisible:
      SetCursorVisibility(kCursorInvisible);
      return;
    case CursorShape::kUnderline:
      SetCursorVisibility(kCursorNormal);
      break;
    case CursorShape::kBlock:
      SetCursorVisibility(kCursorBlock);
      break;
  }
  const ScreenOrigin origin = ScreenOriginOnTerminal();
  wmove(stdscr, origin.row + place.row, origin.column + place.column);
}

void ApplyDiff(const FrameDiff& diff) {
  const ScreenOrigin origin = ScreenOriginOnTerminal();
  for (const CellRun& run : diff.runs) {
    for (size_t i = 0; i < run.cells.size(); ++i) {
      const cchar_t out = renderer.cells.CharOf(run.cells[i]);
      mvwadd_wch(stdscr, origin.row + run.row, origin.column + run.column + int(i), &out);
    }
  }
  if (diff.cursor) PlaceCursor(*diff.cursor);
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
  renderer.shown.reset();
}

// Returns whether the terminal is to be updated: an idle screen costs nothing.
bool DrawFrame() {
  if (renderer.noticeShown) {
    werase(stdscr);
    renderer.noticeShown = false;
    renderer.shown.reset();
  }
  const Frame now = VideoFrame();
  const FrameDiff diff = DiffFrames(renderer.shown, now);
  if (diff.Empty()) return false;
  ApplyDiff(diff);
  renderer.shown = now;
  return true;
}

void Render() {
  renderer.pace.Rendered(NowMs());
  const int rows = getmaxy(stdscr);
  const int columns = getmaxx(stdscr);
  if (rows < VideoRows() || columns < kColumns) {
    ShowNotice(columns, rows);
  } else if (!DrawFrame()) {
    return;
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
  const int rows = VideoRows();
  const bool hidden = CursorHidden();
  auto shows = [&](const std::optional<Frame>& frame) {
    return frame && Shows(*frame, cells, rows, cursor, hidden);
  };
  if (renderer.noticeShown || shows(renderer.shown)) return ScreenSeen::kShown;
  if (shows(renderer.asked)) return ScreenSeen::kWaiting;
  if (!renderer.asked) renderer.asked.emplace();
  TakeFrame(*renderer.asked, cells, rows, cursor, hidden);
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

// The look first: what was written before the program took the key is not its echo.
void KeyTaken() {
  if (!renderer.active) return;
  renderer.pace.Look(NowMs(), AnyStreaming(), LookAtScreen());
  renderer.pace.Typed();
}

void RedrawTerminal() {
  if (!renderer.active) return;
  renderer.shown.reset();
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
