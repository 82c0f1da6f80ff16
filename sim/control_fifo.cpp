// Non-blocking reads; a line longer than the limit is cut there rather than kept growing.
#include "sim/control_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pk232sim {

namespace {
inline constexpr size_t kLineLimit = 4096;
}  // namespace

bool OpenControlFifo(ControlFifo& fifo, const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (mkfifo(path.c_str(), 0600) != 0) {
      error = "mkfifo " + path + ": " + std::strerror(errno);
      return false;
    }
    fifo.created = true;
  } else if (!S_ISFIFO(st.st_mode)) {
    error = path + " exists and is not a FIFO";
    return false;
  }
  fifo.path = path;
  fifo.reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fifo.reader >= 0) fifo.writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fifo.reader < 0 || fifo.writer < 0) {
    error = "open " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::vector<std::string> ReadControlLines(ControlFifo& fifo) {
  std::vector<std::string> lines;
  char buffer[512];
  ssize_t n;
  while ((n = read(fifo.reader, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!fifo.partial.empty() && fifo.partial.back() == '\r') fifo.partial.pop_back();
        lines.push_back(std::move(fifo.partial));
        fifo.partial.clear();
      } else if (fifo.partial.size() < kLineLimit) {
        fifo.partial += c;
      }
    }
  }
  return lines;
}

void CloseControlFifo(ControlFifo& fifo) {
  if (fifo.writer >= 0) close(fifo.writer);
  if (fifo.reader >= 0) close(fifo.reader);
  if (fifo.created) unlink(fifo.path.c_str());
  fifo = ControlFifo{};
}

}  // namespace pk232sim
