// The host key table against real terminfo entries: what xterm, tmux (under TERM=screen
// and TERM=tmux-256color) and the Linux console send for the program's keys must reach
// it as the PC keys. The terminal is set up on /dev/null, so no tty is needed.
#include "platform/host/key_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <ncurses.h>

namespace {

using namespace platform;

struct Sent {
  const char* bytes;
  PcKey key;
};

// The PC key the table gives for what the terminal sends; none when ncurses would not
// recognise the string as a key at all.
class HostTerminal {
 public:
  explicit HostTerminal(const char* term) {
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm(term, out_, in_);
    if (screen_ == nullptr) return;
    keypad(stdscr, TRUE);
    table_ = BuildHostKeyTable();
    sequences_ = BuildHostSequenceTable();
  }
  ~HostTerminal() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    std::fclose(out_);
    std::fclose(in_);
  }
  bool Ready() const { return screen_ != nullptr; }
  std::optional<PcKey> KeyFor(const char* bytes) const {
    const int code = key_defined(bytes);
    const auto found = table_.find(code);
    if (code <= 0 || found == table_.end()) return std::nullopt;
    return found->second;
  }
  // The key the decoder gives when the same bytes come too far apart for ncurses.
  std::optional<PcKey> SlowKeyFor(const char* bytes) const {
    const auto found = sequences_.find(bytes + 1);
    if (found == sequences_.end()) return std::nullopt;
    return found->second;
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  HostKeyTable table_;
  HostSequenceTable sequences_;
};

std::string Printable(const char* bytes) {
  std::string text;
  for (const char* p = bytes; *p; ++p) {
    text += *p == '\033' ? std::string("\\E") : std::string(1, *p);
  }
  return text;
}

void ExpectKeys(const char* term, const std::vector<Sent>& sent) {
  HostTerminal terminal(term);
  if (!terminal.Ready()) {
    ADD_FAILURE() << "no terminfo entry for " << term;
    return;
  }
  for (const Sent& s : sent) {
    EXPECT_EQ(terminal.KeyFor(s.bytes), s.key) << term << " " << Printable(s.bytes);
    if (s.bytes[0] == '\033') {
      EXPECT_EQ(terminal.SlowKeyFor(s.bytes), s.key) << term << " slowly " << Printable(s.bytes);
    }
  }
}

// What xterm sends, and tmux sends to its panes whatever TERM says.
const std::vector<Sent> kXtermKeys = {
    {"\033OP", ExtendedKey(key::kF1)},
    {"\033OQ", ExtendedKey(key::kF2)},
    {"\033[15~", ExtendedKey(key::kF5)},
    {"\033[21~", ExtendedKey(key::kF10)},
    {"\033[1;3P", ExtendedKey(key::kAltF1)},
    {"\033[15;3~", ExtendedKey(key::kAltF5)},
    {"\033[20;3~", ExtendedKey(key::kAltF9)},
    {"\033[21;3~", ExtendedKey(key::kAltF10)},
    {"\033[1;2P", ExtendedKey(key::kShiftF1)},
    {"\033[1;5P", ExtendedKey(key::kCtrlF1)},
    {"\033[1;5F", ExtendedKey(key::kCtrlEnd)},
    {"\033[1;5H", ExtendedKey(key::kCtrlHome)},
    {"\033[5;5~", ExtendedKey(key::kCtrlPgUp)},
    {"\033[6;5~", ExtendedKey(key::kCtrlPgDn)},
    {"\033[1;5D", ExtendedKey(key::kCtrlLeft)},
    {"\033[1;5C", ExtendedKey(key::kCtrlRight)},
    {"\033[3~", ExtendedKey(key::kDel)},
    {"\033[2~", ExtendedKey(key::kIns)},
    {"\033[5~", ExtendedKey(key::kPgUp)},
    {"\033[6~", ExtendedKey(key::kPgDn)},
    {"\033OA", ExtendedKey(key::kUp)},
    {"\033[B", ExtendedKey(key::kDown)},
    {"\033OD", ExtendedKey(key::kLeft)},
    {"\033[C", ExtendedKey(key::kRight)},
    {"\033[Z", ExtendedKey(key::kShiftTab)},
    // The keypad in application mode.
    {"\033Ok", OrdinaryKey('+')},
    {"\033Om", OrdinaryKey('-')},
    {"\033Oj", OrdinaryKey('*')},
    {"\033Oo", OrdinaryKey('/')},
    {"\033Op", OrdinaryKey('0')},
    {"\033Ow", OrdinaryKey('7')},
    {"\033Oy", OrdinaryKey('9')},
};

TEST(KeyTableTest, Xterm) {
  std::vector<Sent> sent = kXtermKeys;
  sent.insert(sent.end(), {{"\033OH", ExtendedKey(key::kHome)},
                           {"\033OF", ExtendedKey(key::kEnd)},
                           {"\033OM", OrdinaryKey(0x0D)},
                           {"\177", OrdinaryKey(0x08)}});
  ExpectKeys("xterm", sent);
}

TEST(KeyTableTest, TmuxUnderTermScreen) {
  std::vector<Sent> sent = kXtermKeys;
  sent.insert(sent.end(),
              {{"\033[1~", ExtendedKey(key::kHome)}, {"\033[4~", ExtendedKey(key::kEnd)}});
  ExpectKeys("screen", sent);
}

TEST(KeyTableTest, TmuxUnderTermTmux256Color) {
  std::vector<Sent> sent = kXtermKeys;
  sent.insert(sent.end(),
              {{"\033[1~", ExtendedKey(key::kHome)}, {"\033[4~", ExtendedKey(key::kEnd)}});
  ExpectKeys("tmux-256color", sent);
}

TEST(KeyTableTest, LinuxConsole) {
  ExpectKeys("linux", {
                          {"\033[[A", ExtendedKey(key::kF1)},
                          {"\033[[E", ExtendedKey(key::kF5)},
                          {"\033[17~", ExtendedKey(key::kF6)},
                          {"\033[21~", ExtendedKey(key::kF10)},
                          {"\033[1~", ExtendedKey(key::kHome)},
                          {"\033[4~", ExtendedKey(key::kEnd)},
                          {"\033[3~", ExtendedKey(key::kDel)},
                          {"\033[A", ExtendedKey(key::kUp)},
                      });
  // The console's Shift+F3 is its kf13, which is not xterm's Shift+F1.
  HostTerminal linux("linux");
  ASSERT_TRUE(linux.Ready());
  EXPECT_EQ(linux.KeyFor("\033[25~"), std::nullopt);
}

}  // namespace
