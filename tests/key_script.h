// Keys pressed one at a time on the virtual clock while the program waits, far enough
// apart for every message to end, with the screen taken just before each key.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"

// An extended key is its 0 and scan code in one string: "\0H" is Up.
class KeyScript : public platform::EventSource {
 public:
  explicit KeyScript(std::vector<std::string> keys) : keys_(std::move(keys)) {
    platform::AddEventSource(this);
  }
  ~KeyScript() override { platform::RemoveEventSource(this); }
  std::optional<uint64_t> DueMs() const override {
    if (next_ >= keys_.size()) return std::nullopt;
    return start_ + (next_ + 1) * kGapMs;
  }
  void Service(short) override {
    shots.push_back(platform::VideoCells());
    for (char c : keys_[next_]) platform::PushKey(uint8_t(c));
    ++next_;
  }
  std::vector<platform::Screen> shots;

 private:
  static constexpr uint64_t kGapMs = 5000;
  std::vector<std::string> keys_;
  size_t next_ = 0;
  uint64_t start_ = platform::NowMs();
};

// The characters of a row of a screen taken, columns first..last (all 1-based).
inline std::string ShotRow(const platform::Screen& s, int row, int first = 1, int last = 80) {
  std::string text;
  for (int c = first; c <= last; ++c) text += char(s[(row - 1) * platform::kColumns + c - 1].ch);
  return text;
}
