// The built program in a real terminal: a tmux server of its own (its own socket), one
// 80 x 25 window running a command, read back with capture-pane.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TmuxSession {
 public:
  // command runs through /bin/sh inside the window; env entries are "NAME=value".
  explicit TmuxSession(const std::string& command, const std::vector<std::string>& env = {},
                       int width = 80, int height = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The screen's rows, 0-based, each padded to the window width.
  std::vector<std::string> Screen() const;
  // The screen with attributes as tmux escapes them (capture-pane -e).
  std::string ScreenWithAttributes() const;
  // tmux send-keys arguments, e.g. {"M-x"} or {"-l", "hello"}.
  void SendKeys(const std::vector<std::string>& keys) const;
  // Polls the screen until ready(screen) holds or timeoutMs passes.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
               int timeoutMs = 10000) const;
  bool WaitForText(const std::string& text, int timeoutMs = 10000) const;
  // Waits for the banner and presses a key there, as an operator does, instead of
  // letting it stand its five seconds. F4 does nothing in the terminal, should the
  // banner be gone when it arrives.
  bool PassBanner() const;
  // Presses keys again and again until done() holds. For a key that a message holding
  // the screen may drop (a key ends the hold and goes with it), and only where a second
  // press does no harm.
  bool PressUntil(const std::vector<std::string>& keys, const std::function<bool()>& done,
                  int timeoutMs = 15000) const;
  // True while the window's command still runs.
  bool Running() const;
  // Process id of the window's command.
  int PanePid() const;
  // The terminal device of the window (its command's controlling terminal).
  std::string PaneTty() const;

 private:
  std::string Tmux(const std::string& args) const;
  std::string socket_;
  int width_;
};

// Conditions for WaitFor: a row (0-based) holds text; the status line (row 24) does.
std::function<bool(const std::vector<std::string>&)> RowShows(size_t row, std::string text);
std::function<bool(const std::vector<std::string>&)> StatusShows(std::string text);

// The 1-based screen column where text starts in a captured row (UTF-8 glyphs count as
// one column each); 0 when the row does not hold it.
int ColumnOf(const std::string& row, const std::string& text);

// Quotes text for /bin/sh.
std::string ShellQuote(const std::string& text);
