// The kernel names each process's controlling terminal in field 7 of /proc/PID/stat
// (tty_nr, the device number in the kernel's encoding); the ioctls that would tell
// answer only for one's own terminal.
#include "platform/host/controlling_tty.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/host/sys_call.h"

namespace platform {
namespace {

constexpr unsigned kTtyMajor = 5;  // /dev/tty is 5:0, the caller's own terminal

// The start of /proc/PID/stat, which holds tty_nr; empty when the process has gone,
// even in the middle of the read (ESRCH).
std::string StatLine(const std::string& statPath) {
  const int fd = RetryOnInterrupt([&] { return open(statPath.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return {};
  char buffer[512];
  const ssize_t n = RetryOnInterrupt([&] { return read(fd, buffer, sizeof buffer); });
  close(fd);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// tty_nr of /proc/PID/stat: 0 when the process has none or is gone.
dev_t ControllingTerminalOf(const std::string& statPath) {
  const std::string stat = StatLine(statPath);
  const size_t nameEnd = stat.rfind(')');  // the name in brackets may hold anything
  if (nameEnd == std::string::npos) return 0;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string state, ppid, pgrp, session;
  long long ttyNr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> ttyNr)) return 0;
  const auto nr = static_cast<unsigned long long>(ttyNr);
  return makedev((nr >> 8) & 0xFFF, (nr & 0xFF) | ((nr >> 12) & 0xFFF00));
}

bool IsStandardStream(dev_t device) {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st {};
    if (isatty(fd) && fstat(fd, &st) == 0 && st.st_rdev == device) return true;
  }
  return false;
}

}  // namespace

TerminalOwner ControllingOwner(dev_t device) {
  if (device == 0) return {};  // no tty: tty_nr 0 means "none"
  if (device == makedev(kTtyMajor, 0) || IsStandardStream(device) ||
      ControllingTerminalOf("/proc/self/stat") == device) {
    return {.ownTerminal = true};
  }
  // An entry that goes while the list is read ends the look, never the program.
  std::error_code error;
  namespace fs = std::filesystem;
  for (fs::directory_iterator it("/proc", error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    if (ControllingTerminalOf(it->path().string() + "/stat") == device) {
      return {.process = static_cast<pid_t>(std::atol(name.c_str()))};
    }
  }
  return {};
}

}  // namespace platform
