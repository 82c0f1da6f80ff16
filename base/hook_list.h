// The functions a lower floor calls to tell the floors above it of an event (a byte
// received, a status poll sent), without including them: they join at start-up, and
// are called in the order they joined.
#pragma once

#include <algorithm>
#include <vector>

template <typename... Args>
class HookList {
 public:
  using Hook = void (*)(Args...);
  // Joining again is joining once, so start-up and a test's fixture may both join.
  void Join(Hook hook) {
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
  }
  void Call(Args... args) const {
    for (Hook hook : hooks_) hook(args...);
  }

 private:
  std::vector<Hook> hooks_;
};
