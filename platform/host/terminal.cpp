// The terminal's life: set up, the two event sources (keys on stdin, and window changes
// and stops, which signal handlers report through a pipe so that the machine's poll()
// sees them), hand-over to a child program, and the restore on every way out. Drawing is
// in terminal_render.cpp.
#include "platform/host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_env.h"
#include "platform/dos/exit.h"
#include "platform/host/cleanups.h"
#include "platform/host/cp437.h"
#include "platform/host/key_decoder.h"
#include "platform/host/key_table.h"
#include "platform/host/sys_call.h"
#include "platform/host/terminal_render.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"

#define NCURSES_NOMACROS
#include <ncurses.h>
#include <term.h>

namespace platform {
namespace {

inline constexpr uint64_t kDefaultEscapeDelayMs = 50;
inline constexpr uint64_t kDefaultMetaDelayMs = 500;
inline constexpr long kLongestDelayMs = 10000;
// Ctrl-Break with break checking on ends the program as its own request, code 255.
inline constexpr int kBreakExitCode = 255;

struct Terminal {
  SCREEN* screen = nullptr;
  bool suspended = false;
  std::optional<KeyDecoder> decoder;
  int resizePipe[2] = {-1, -1};
  struct sigaction oldWinch {};
  struct sigaction oldStop {};
  std::string failure;  // why the last OpenTerminal failed
};
Terminal terminal;

// Written from the SIGWINCH and SIGTSTP handlers.
volatile sig_atomic_t resizeWriteFd = -1;
inline constexpr char kWindowChanged = 0;
inline constexpr char kStopAsked = 1;

uint64_t DelayFromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || ms < 0 || ms > kLongestDelayMs) return fallback;
  return uint64_t(ms);
}

void DeliverKeys(const std::vector<PcKey>& keys) {
  for (const PcKey& k : keys) {
    if (k == OrdinaryKey(key::kCtrlC) && console.checkBreak) Halt(kBreakExitCode);
    if (k.ch != 0) {
      PushKey(k.ch);
    } else {
      PushExtendedKey(k.scan);
    }
  }
}

// Everything ncurses has: get_wch gives ERR once its buffer and stdin are empty.
void ReadKeys() {
  std::vector<PcKey> keys;
  wint_t wch = 0;
  for (;;) {
    const int got = wget_wch(stdscr, &wch);
    if (got == ERR) break;
    if (got == KEY_CODE_YES) {
      if (wch != KEY_RESIZE) terminal.decoder->Code(int(wch), NowMs(), keys);
    } else {
      terminal.decoder->Char(char32_t(wch), NowMs(), keys);
    }
  }
  terminal.decoder->Tick(NowMs(), keys);
  DeliverKeys(keys);
}

void HostSizeChanged() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  RedrawTerminal();
}

class KeyboardInput : public EventSource {
 public:
  int PollFd() const override { return STDIN_FILENO; }
  std::optional<uint64_t> DueMs() const override { return terminal.decoder->DueMs(); }
  void Service(short revents) override {
    ReadKeys();
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // The terminal has gone (the window closed, the connection dropped): end as on
      // a hangup rather than poll a dead descriptor.
      RemoveEventSource(this);
      raise(SIGHUP);
    }
  }
};
KeyboardInput keyboardInput;

class ResizeInput : public EventSource {
 public:
  int PollFd() const override { return terminal.resizePipe[0]; }
  void Service(short) override {
    char drained[64];
    bool stop = false;
    for (ssize_t n; (n = read(terminal.resizePipe[0], drained, sizeof drained)) > 0;) {
      stop = stop || std::find(drained, drained + n, kStopAsked) != drained + n;
    }
    if (terminal.suspended) return;
    if (stop) StopForTerminal();
    HostSizeChanged();
  }

 private:
  // A stop asked by a process (the keys make none in raw mode): the terminal is given
  // back as found while the program stands, and drawn anew when it goes on.
  static void StopForTerminal() {
    def_prog_mode();
    endwin();
    raise(SIGSTOP);
    reset_prog_mode();
  }
};
ResizeInput resizeInput;

void Note(char note) {
  const int saved = errno;
  if (resizeWriteFd >= 0) {
    [[maybe_unused]] const ssize_t written = write(resizeWriteFd, &note, 1);
  }
  errno = saved;
}

void OnWindowChange(int) {
  Note(kWindowChanged);
}

void OnStop(int) {
  Note(kStopAsked);
}

// Installed before ncurses starts, which then leaves SIGWINCH and SIGTSTP to us: its own
// SIGTSTP handler would cost two sigaction calls on every refresh.
bool CatchWindowChanges() {
  if (pipe2(terminal.resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  resizeWriteFd = terminal.resizePipe[1];
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnWindowChange;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &terminal.oldWinch);
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, &terminal.oldStop);
  return true;
}

void ReleaseWindowChanges() {
  if (terminal.resizePipe[0] < 0) return;
  sigaction(SIGWINCH, &terminal.oldWinch, nullptr);
  sigaction(SIGTSTP, &terminal.oldStop, nullptr);
  resizeWriteFd = -1;
  close(terminal.resizePipe[0]);
  close(terminal.resizePipe[1]);
  terminal.resizePipe[0] = terminal.resizePipe[1] = -1;
}

void SetInputModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  idlok(stdscr, TRUE);
  typeahead(-1);  // keys are read by the machine's own wait: no poll of stdin per refresh
  set_escdelay(int(DelayFromEnvironment("TELVARA_ESCDELAY", kDefaultEscapeDelayMs)));
}

// A glyph in the locale's encoding, or its ASCII stand-in where the locale has none.
void AppendGlyph(std::string& out, uint8_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t n = std::wcrtomb(bytes, wchar_t(Cp437ToUnicode(ch)), &state);
  if (n == size_t(-1)) {
    out += Cp437ToAscii(ch);
  } else {
    out.append(bytes, n);
  }
}

// The cells of one row, 0-based, up to column end (exclusive), trailing blanks dropped.
std::string RowGlyphs(int row, int end) {
  while (end > 0 && VideoCell(end - 1, row).ch == ' ') --end;
  std::string out;
  for (int x = 0; x < end; ++x) AppendGlyph(out, VideoCell(x, row).ch);
  return out;
}

// A child finds the screen the program left for it, as on the PC, where it goes on
// in the same video memory: the rows above the cursor and the cells before it are
// written as text where the host terminal's cursor stands.
void ShowScreenToChild() {
  const CursorInfo cursor = BiosGetCursor();
  std::string out;
  for (int row = 0; row < cursor.row; ++row) out += RowGlyphs(row, kColumns) + "\r\n";
  out += RowGlyphs(cursor.row, cursor.column);
  const char* next = out.data();
  size_t left = out.size();
  while (left > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return write(STDOUT_FILENO, next, left); });
    if (n <= 0) return;
    next += n;
    left -= size_t(n);
  }
}

// Asks a terminal smaller than the screen to grow to it (CSI 8 ; rows ; columns t).
void AskToGrow() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return;
  }
  if (size.ws_row >= VideoRows() && size.ws_col >= kColumns) return;
  const std::string request = "\x1b[8;" + std::to_string(std::max<int>(size.ws_row, VideoRows())) +
                              ";" + std::to_string(std::max<int>(size.ws_col, kColumns)) + "t";
  [[maybe_unused]] const ssize_t n =
      RetryOnInterrupt([&] { return write(STDOUT_FILENO, request.data(), request.size()); });
}

// Why the program cannot draw on this terminal; empty when it can. A terminal without
// cursor addressing (TERM=dumb) would show the screen as garbage.
std::string UnusableTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return "standard input and output must be a terminal";
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    return "TERM=" + std::string(term) + " is not known to terminfo";
  }
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (addressable) return {};
  return "TELVARA needs a terminal with cursor addressing; TERM=" + std::string(term) + " has none";
}

}  // namespace

ScreenOrigin ScreenOriginOnTerminal() {
  return {std::max(0, (getmaxy(stdscr) - VideoRows()) / 2),
          std::max(0, (getmaxx(stdscr) - kColumns) / 2)};
}

std::string TerminalFailure() {
  return terminal.failure;
}

bool OpenTerminal() {
  if (terminal.screen) return true;
  terminal.failure = UnusableTerminal();
  if (!terminal.failure.empty()) return false;
  std::setlocale(LC_ALL, "");
  if (!CatchWindowChanges()) return false;
  AskToGrow();  // its answer, a changed size, comes as a window change
  terminal.screen = newterm(nullptr, stdout, stdin);
  if (terminal.screen == nullptr) {
    ReleaseWindowChanges();
    terminal.failure = "the terminal cannot be set up";
    return false;
  }
  set_term(terminal.screen);
  SetInputModes();
  // Until its screen has once been left and resumed, ncurses writes its output out at
  // every cursor move, a write a row of every frame: leave it once now, and the first
  // frame below resumes it.
  def_prog_mode();
  endwin();
  const char* meta8 = std::getenv("TELVARA_META8");
  const KeySettings settings{DelayFromEnvironment("TELVARA_METADELAY", kDefaultMetaDelayMs),
                             meta8 != nullptr && std::string_view(meta8) == "1"};
  terminal.decoder.emplace(BuildHostKeyTable(), BuildHostSequenceTable(), settings);
  if (StartRenderer() == HostColours::kNone) SetMonochromeAdapter(true);
  terminal.suspended = false;
  AddEventSource(&keyboardInput);
  AddEventSource(&resizeInput);
  AddEventSource(&DeferredRender());
  SetBeforeWaitHook(RenderTerminal);
  SetKeyTakenHook(KeyTaken);
  AddPlatformCleanup(CloseTerminal);
  SetChildHooks(SuspendTerminal, ResumeTerminal);
  RedrawTerminal();
  return true;
}

void CloseTerminal() {
  if (!terminal.screen) return;
  SetBeforeWaitHook(nullptr);
  SetKeyTakenHook(nullptr);
  RemoveEventSource(&keyboardInput);
  RemoveEventSource(&resizeInput);
  RemoveEventSource(&DeferredRender());
  StopRenderer();
  // Ended while a child had the terminal: the modes as found at start, whatever the
  // child left.
  if (terminal.suspended) {
    reset_shell_mode();
  } else {
    endwin();
  }
  // The SCREEN stays allocated: this also runs from a fatal signal's handler, where
  // freeing memory is not safe, and the process is ending.
  terminal.screen = nullptr;
  terminal.decoder.reset();
  ReleaseWindowChanges();
}

void SuspendTerminal() {
  if (!terminal.screen || terminal.suspended) return;
  RemoveEventSource(&keyboardInput);  // the child reads the keys now
  terminal.decoder->Reset();
  def_prog_mode();
  endwin();
  terminal.suspended = true;
  StopRenderer();
  ShowScreenToChild();
}

void ResumeTerminal() {
  if (!terminal.screen || !terminal.suspended) return;
  reset_prog_mode();
  terminal.suspended = false;
  ResumeRenderer();
  AddEventSource(&keyboardInput);
  HostSizeChanged();
}

}  // namespace platform
