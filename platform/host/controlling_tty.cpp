// The kernel names each process's controlling terminal in field 7 of /proc/PID/stat
// (tty_nr, the device number in the kernel's encoding); the ioctls that would tell
// answer only for one's own terminal.
#include "platform/host/controlling_tty.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr unsigned kTtyMajor = 5;  // /dev/tty is 5:0, the caller's own terminal

// tty_nr of /proc/PID/stat: 0 when the process has none or is gone.
dev_t ControllingTerminalOf(const std::string& statPath) {
  std::ifstream in(statPath);
  const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    if (ControllingTerminalOf(entry.path().string() + "/stat") == device) {
      return {.process = static_cast<pid_t>(std::atol(name.c_str()))};
    }
  }
  return {};
}

}  // namespace platform
