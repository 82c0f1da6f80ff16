// One EINTR-safe wrapper for the system calls of the platform, and the failure record
// that carries errno and the call's name to whoever reports it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

// Repeats call() while it fails with EINTR; returns its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

struct SystemFailure {
  std::string call;  // "open", "tcsetattr", ...
  int error = 0;     // errno
  std::string Text() const { return call + ": " + std::strerror(error); }
};

}  // namespace platform
