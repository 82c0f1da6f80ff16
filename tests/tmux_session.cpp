#include "tmux_session.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "e2e_wait.h"

namespace {

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen failed: " + command);
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

}  // namespace

std::function<bool(const std::vector<std::string>&)> RowShows(size_t row, std::string text) {
  return [row, text = std::move(text)](const std::vector<std::string>& rows) {
    return rows.size() > row && rows[row].find(text) != std::string::npos;
  };
}

std::function<bool(const std::vector<std::string>&)> StatusShows(std::string text) {
  return RowShows(24, std::move(text));
}

int ColumnOf(const std::string& row, const std::string& text) {
  const size_t at = row.find(text);
  if (at == std::string::npos) return 0;
  int column = 1;
  for (size_t i = 0; i < at; ++i) column += (uint8_t(row[i]) & 0xC0) != 0x80;
  return column;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxSession::TmuxSession(const std::string& command, const std::vector<std::string>& env, int width,
                         int height)
    : width_(width) {
  // tmux and the program draw in UTF-8 only in a UTF-8 locale; CI may start with none.
  if (!getenv("LC_ALL") && !getenv("LC_CTYPE") && !getenv("LANG")) setenv("LANG", "C.UTF-8", 1);
  // A socket in a folder of its own: a name made from the process id would reach a
  // server that a killed test left behind under a reused id.
  char folder[] = "/tmp/telvara-tmux-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp for the tmux socket");
  socket_ = std::string(folder) + "/socket";
  std::string envText;
  for (const std::string& e : env) envText += ShellQuote(e) + " ";
  Tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
       " " + ShellQuote("env " + envText + "sh -c " + ShellQuote(command)));
  Tmux("set-option -g remain-on-exit on");
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(socket_).parent_path(), ignored);
}

std::string TmuxSession::Tmux(const std::string& args) const {
  return Run("tmux -S " + ShellQuote(socket_) + " " + args + " 2>/dev/null");
}

std::vector<std::string> TmuxSession::Screen() const {
  std::vector<std::string> rows;
  std::istringstream in(Tmux("capture-pane -p"));
  std::string line;
  while (std::getline(in, line)) {
    if (int(line.size()) < width_) line.resize(width_, ' ');
    rows.push_back(line);
  }
  return rows;
}

std::string TmuxSession::ScreenWithAttributes() const {
  return Tmux("capture-pane -p -e");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::string args;
  for (const std::string& k : keys) args += " " + ShellQuote(k);
  Tmux("send-keys" + args);
}

bool TmuxSession::WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
                          int timeoutMs) const {
  return WaitUntil([&] { return ready(Screen()); }, timeoutMs);
}

bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) const {
  return WaitFor(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& r : rows) {
          if (r.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeoutMs);
}

bool TmuxSession::PassBanner() const {
  if (!WaitForText("Any key please", 30000)) return false;
  SendKeys({"F4"});
  return true;
}

bool TmuxSession::PressUntil(const std::vector<std::string>& keys,
                             const std::function<bool()>& done, int timeoutMs) const {
  constexpr int kRetryMs = 500;
  for (int waited = 0; waited < timeoutMs; waited += kRetryMs) {
    SendKeys(keys);
    if (WaitUntil(done, kRetryMs)) return true;
  }
  return done();
}

bool TmuxSession::Running() const {
  return Tmux("display-message -p '#{pane_dead}'").rfind("0", 0) == 0;
}

std::string TmuxSession::PaneTty() const {
  std::string tty = Tmux("display-message -p '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  return tty;
}

int TmuxSession::PanePid() const {
  return std::atoi(Tmux("display-message -p '#{pane_pid}'").c_str());
}
