#include "sim_process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "e2e_wait.h"

SimProcess::SimProcess(const std::vector<std::string>& options) : options_(options) {
  char pattern[] = "/tmp/telvara-sim-XXXXXX";
  dir_ = mkdtemp(pattern);
  Start();
}

void SimProcess::Start() {
  std::vector<std::string> args{
      PK232SIM_BINARY,          "--link",    LinkPath(),       "--transcript",
      dir_ + "/transcript.txt", "--control", dir_ + "/control"};
  args.insert(args.end(), options_.begin(), options_.end());
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (!WaitUntil([&] { return access(LinkPath().c_str(), F_OK) == 0; }, 5000)) {
    throw std::runtime_error("pk232sim did not start");
  }
}

void SimProcess::Stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

SimProcess::~SimProcess() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

namespace {

// The transcript's whole lines: the sim may be writing the last one as it is read.
std::vector<std::string> TranscriptLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line) && !in.eof();) lines.push_back(line);
  return lines;
}

// A body as the transcript quotes it: "\r", "\n", "\xHH" and a backslash before '"'
// and '\'.
std::string Unquoted(std::string_view quoted) {
  std::string bytes;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      bytes += quoted[i];
      continue;
    }
    const char escaped = quoted[++i];
    if (escaped == 'r') {
      bytes += '\r';
    } else if (escaped == 'n') {
      bytes += '\n';
    } else if (escaped == 'x') {
      bytes += char(std::stoi(std::string(quoted.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      bytes += escaped;
    }
  }
  return bytes;
}

}  // namespace

std::string SimProcess::Received() const {
  std::string bytes;
  for (const std::string& line : TranscriptLines(dir_ + "/transcript.txt")) {
    std::istringstream fields(line);
    std::string time, kind, hex;
    fields >> time >> kind;
    // A late read of the line takes several bytes at once, all on one line.
    if (kind == "RX") {
      while (fields >> hex) bytes += char(std::stoi(hex, nullptr, 16));
    }
  }
  return bytes;
}

std::string SimProcess::SentText() const {
  std::string text;
  for (const std::string& line : TranscriptLines(dir_ + "/transcript.txt")) {
    const size_t at = line.find(" TX 0 \"");
    if (at != std::string::npos && line.back() == '"') text += Unquoted(line.substr(at + 6));
  }
  return text;
}

std::string SimProcess::AiredText() const {
  std::string text;
  for (const std::string& line : Transcript()) {
    const size_t at = line.find(" EV on the air \"");
    if (at != std::string::npos && line.back() == '"') text += Unquoted(line.substr(at + 15));
  }
  return text;
}

std::vector<std::string> SimProcess::Transcript() const {
  return TranscriptLines(dir_ + "/transcript.txt");
}

bool SimProcess::WaitReceived(const std::string& needle, int timeoutMs) const {
  return WaitUntil([&] { return Received().find(needle) != std::string::npos; }, timeoutMs);
}

void SimProcess::Control(const std::string& line) const {
  std::ofstream out(dir_ + "/control");
  out << line << "\n";
}
