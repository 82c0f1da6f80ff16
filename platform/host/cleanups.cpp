#include "platform/host/cleanups.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

std::vector<Cleanup> cleanups;

}  // namespace

void AddPlatformCleanup(Cleanup cleanup) {
  if (std::find(cleanups.begin(), cleanups.end(), cleanup) == cleanups.end()) {
    cleanups.push_back(cleanup);
  }
}

void RunPlatformCleanups() {
  while (!cleanups.empty()) {
    const Cleanup cleanup = cleanups.back();
    cleanups.pop_back();
    try {
      cleanup();
    } catch (...) {
      // The terminal and the devices come first; a failing clean-up must not stop them.
    }
  }
}

}  // namespace platform
