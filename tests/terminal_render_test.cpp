// When the renderer draws, under the virtual clock: ncurses draws on a pseudo-terminal
// of 80 x 25 whose bytes the test reads as the host terminal would receive them, while
// the program writes video memory and waits a millisecond at a time, and a stand-in
// line says whether a stream is coming in.
#include "platform/host/terminal_render.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/host/terminal.h"
#include "platform/pc/timer.h"
#include "platform/pc/video.h"
#include "scoped_env.h"

#define NCURSES_NOMACROS
#include <ncurses.h>

namespace {

using namespace platform;

class StandInLine : public EventSource {
 public:
  void Service(short) override {}
  bool Streaming() const override { return streaming; }
  bool streaming = false;
};

struct Event {
  uint64_t atMs;
  std::function<void()> action;
};

struct Frame {
  uint64_t atMs;
  std::string bytes;
};

class TerminalRenderTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, O_NONBLOCK);
    out = fdopen(dup(slave), "w");
    in = fdopen(dup(slave), "r");
    screen = newterm("screen", out, in);
    ASSERT_NE(screen, nullptr);
    set_term(screen);
    StartRenderer();
    AddEventSource(&DeferredRender());
    AddEventSource(&line);
    SetBeforeWaitHook(RenderTerminal);
    RenderTerminal(true);
    Halt(200);  // the first frame is long past
    TerminalBytes();
  }

  void TearDown() override {
    SetBeforeWaitHook(nullptr);
    RemoveEventSource(&line);
    RemoveEventSource(&DeferredRender());
    StopRenderer();
    if (screen) {
      endwin();
      delscreen(screen);
    }
    if (out) fclose(out);
    if (in) fclose(in);
    close(master);
    close(slave);
    FakeMachineTest::TearDown();
  }

  std::string TerminalBytes() {
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) bytes.append(chunk, size_t(n));
    return bytes;
  }

  // Runs the events at their times (ms from now) while the program waits a millisecond
  // at a time, for untilMs; returns each frame that reached the terminal, with its time.
  std::vector<Frame> Run(const std::vector<Event>& events, uint64_t untilMs) {
    const uint64_t start = NowMs();
    std::vector<Frame> frames;
    size_t next = 0;
    while (NowMs() - start < untilMs) {
      while (next < events.size() && events[next].atMs <= NowMs() - start) events[next++].action();
      Halt(1);
      std::string bytes = TerminalBytes();
      if (!bytes.empty()) frames.push_back({NowMs() - start, bytes});
    }
    return frames;
  }

  // Each call writes the next letter of the alphabet on row 5, as received text would.
  std::function<void()> Text() {
    return [this] {
      PokeWord(kColourSegment, uint16_t((4 * 80 + written % 80) * 2),
               uint16_t(0x0700 | ('a' + written % 26)));
      ++written;
    };
  }

  std::function<void()> Streaming(bool on) {
    return [this, on] { line.streaming = on; };
  }

  int written = 0;
  StandInLine line;
  int master = -1, slave = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  ScopedEnv lines{"LINES", std::nullopt}, columns{"COLUMNS", std::nullopt};
};

// A cell written with what it holds already.
void Rewrite() {
  PokeWord(kColourSegment, 0, PeekWord(kColourSegment, 0));
}

std::vector<uint64_t> Times(const std::vector<Frame>& frames) {
  std::vector<uint64_t> times;
  for (const Frame& f : frames) times.push_back(f.atMs);
  return times;
}

// A burst is drawn once the screen has been still for 6 ms (the first change after a
// quiet spell at once, as a typed echo); while a line streams, text comes at every step
// of its hand-over and is drawn with the first text 200 ms after the last frame, and
// the look that finds the line quiet draws the stream's end then, with no quiet time
// after it; never two frames within 10 ms.
TEST_F(TerminalRenderTest, DrawsAfterAQuietTimeAndAStreamsEndAtOnce) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<uint64_t> frames;
  };
  std::vector<Case> cases = {
      {"a burst", {{0, Text()}, {20, Text()}, {23, Text()}}, {0, 29}},
      {"a stream's end with its last text",
       {{0, Streaming(true)},
        {0, Text()},
        {4, Text()},
        {8, Text()},
        {12, Text()},
        {16, Text()},
        {20, Streaming(false)},
        {20, Text()}},
       {0, 20}},
      {"a stream's end with no text of its own",
       {{0, Streaming(true)},
        {0, Text()},
        {4, Text()},
        {8, Text()},
        {12, Text()},
        {16, Streaming(false)}},
       {0, 16}},
      {"a stream's end within 10 ms of a frame",
       {{0, Streaming(true)}, {0, Text()}, {4, Streaming(false)}, {4, Text()}},
       {0, 10}},
      {"a rewrite that changes nothing", {{0, Text()}, {20, Rewrite}}, {0}},
  };
  std::vector<Event> stream = {{0, Streaming(true)}};
  for (uint64_t t = 0; t < 480; t += 3) stream.push_back({t, Text()});
  cases.push_back({"a long stream", stream, {0, 201, 402}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Times(Run(c.events, 480)), c.frames);
    line.streaming = false;
  }
}

// Video memory that was not written is not compared, yet the cursor alone still moves,
// also back to where an earlier frame left it after one drawn at once (as before a wait
// for a key; read once the wait after it is over).
TEST_F(TerminalRenderTest, TheCursorAloneIsDrawn) {
  auto place = [](uint8_t row, uint8_t column) {
    return [row, column] { BiosSetCursorPosition(row, column); };
  };
  const std::vector<Event> events = {{0, Text()},
                                     {0, place(0, 0)},
                                     {20, place(9, 9)},
                                     {20, [] { RenderTerminal(true); }},
                                     {40, place(0, 0)}};
  EXPECT_EQ(Times(Run(events, 60)), (std::vector<uint64_t>{0, 21, 40}));
}

// What the program writes reaches the terminal as its text.
TEST_F(TerminalRenderTest, AStreamsTextReachesTheTerminal) {
  std::vector<Event> events = {{0, Streaming(true)}};
  for (uint64_t t = 0; t < 40; t += 4) events.push_back({t, Text()});
  events.push_back({40, Streaming(false)});
  std::string shown;
  for (const Frame& f : Run(events, 50)) shown += f.bytes;
  EXPECT_NE(shown.find("bcdefghij"), std::string::npos) << shown;
}

// ncurses' picture of the terminal: length characters of a row from a column on, both
// 0-based.
std::string TerminalText(int row, int column, int length) {
  char text[256] = {};
  mvwinnstr(stdscr, row, column, text, length);
  return text;
}

// A larger terminal shows the screen in its middle, its cursor too.
TEST_F(TerminalRenderTest, ALargerTerminalShowsTheScreenInItsMiddle) {
  const std::string call = "DL1AB";
  for (size_t i = 0; i < call.size(); ++i) {
    PokeWord(kColourSegment, uint16_t((4 * 80 + 10 + i) * 2), uint16_t(0x0700 | call[i]));
  }
  BiosSetCursorPosition(4, 15);
  const struct {
    int rows, columns, top, left;
  } cases[] = {{25, 80, 0, 0}, {30, 100, 2, 10}, {26, 81, 0, 0}, {50, 132, 12, 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    resizeterm(c.rows, c.columns);
    RedrawTerminal();
    EXPECT_EQ(getcury(stdscr), c.top + 4);
    EXPECT_EQ(getcurx(stdscr), c.left + 15);
    EXPECT_EQ(TerminalText(c.top + 4, c.left + 10, 5), call);
    EXPECT_EQ(TerminalText(c.top + 4, c.left + 9, 1), " ");
  }
}

// A smaller terminal says what it lacks, one row for the usual 80 x 24.
TEST_F(TerminalRenderTest, ASmallerTerminalSaysHowItMustGrow) {
  const struct {
    int rows, columns;
    const char* hint;
  } cases[] = {{24, 80, "make the window one row taller"},
               {25, 79, "make the window one column wider"},
               {20, 60, "make the window 5 rows taller and 20 columns wider"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    resizeterm(c.rows, c.columns);
    RedrawTerminal();
    std::string notice;
    for (int row = 0; row < c.rows; ++row) notice += TerminalText(row, 0, c.columns) + "\n";
    EXPECT_NE(notice.find("TELVARA needs a terminal of at least 80 x 25"), std::string::npos);
    EXPECT_NE(notice.find("(this one is " + std::to_string(c.columns) + " x " +
                          std::to_string(c.rows) + ")"),
              std::string::npos);
    EXPECT_NE(notice.find(c.hint), std::string::npos) << notice;
  }
}

}  // namespace
