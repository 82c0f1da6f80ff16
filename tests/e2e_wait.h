// The end-to-end tests' one way of waiting: for a condition, never for a time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls done() until it holds or timeoutMs passes; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}
