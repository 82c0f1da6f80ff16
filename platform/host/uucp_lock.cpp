// Taking a UUCP lock: create with O_EXCL, and on EEXIST look at the owner: alive means
// busy, gone (or unreadable) means stale, removed, and created afresh.
#include "platform/host/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/host/sys_call.h"

namespace platform {
namespace {

constexpr int kAttempts = 2;  // the first try, and one after removing a stale lock

// The process id in a lock file; 0 when there is none to read.
int LockOwner(const std::string& path) {
  const int fd = RetryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = RetryOnInterrupt([&] { return read(fd, text, sizeof text - 1); });
  close(fd);
  if (n <= 0) return 0;
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 && pid < 0x7FFFFFFF ? int(pid) : 0;
}

bool ProcessAlive(int pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

bool WriteOwner(int fd) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", int(getpid()));
  return RetryOnInterrupt([&] { return write(fd, text, size_t(length)); }) == length;
}

}  // namespace

std::string LockDeviceName(const std::string& device) {
  constexpr std::string_view kDevFolder = "/dev/";
  if (!device.starts_with(kDevFolder)) return device.substr(device.rfind('/') + 1);
  std::string name = device.substr(kDevFolder.size());
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

UucpLock::Result UucpLock::Take(const std::string& lockDir, const std::string& deviceName) {
  Release();
  const std::string path = lockDir + "/LCK.." + deviceName;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = RetryOnInterrupt(
        [&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (fd >= 0) {
      const bool written = WriteOwner(fd);
      close(fd);
      if (!written) {
        unlink(path.c_str());
        return Result::kPassedOver;
      }
      path_ = path;
      return Result::kTaken;
    }
    if (errno != EEXIST) return Result::kPassedOver;
    const int owner = LockOwner(path);
    if (owner > 0 && ProcessAlive(owner)) {
      ownerPid_ = owner;
      return Result::kHeldByOther;
    }
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return Result::kPassedOver;
  }
  return Result::kPassedOver;
}

void UucpLock::Release() {
  if (path_.empty()) return;
  unlink(path_.c_str());
  path_.clear();
}

}  // namespace platform
