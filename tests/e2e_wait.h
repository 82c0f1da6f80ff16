// The end-to-end tests' one way of waiting: for a condition, never for a time.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

// A file's whole text; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls the file until it holds text.
inline bool WaitFileHolds(const std::string& path, const std::string& text,
                          int timeoutMs = 15000) {
  return WaitUntil([&] { return FileText(path).find(text) != std::string::npos; }, timeoutMs);
}
