// Watches the message row while the program waits and keeps each message it shows, in
// order: messages that the status line or a redrawn screen covers again stay seen, and
// the same message shown again after something else counts again. It looks every
// millisecond of machine time for ten minutes, so a program that waits for a key that
// never comes still stops the test.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_machine.h"
#include "platform/pc/machine.h"

class MessageWatch : public platform::EventSource {
 public:
  MessageWatch() : due_(platform::NowMs()), end_(platform::NowMs() + kWatchMs) {
    platform::AddEventSource(this);
  }
  ~MessageWatch() override { platform::RemoveEventSource(this); }
  MessageWatch(const MessageWatch&) = delete;
  MessageWatch& operator=(const MessageWatch&) = delete;

  std::optional<uint64_t> DueMs() const override { return due_; }
  void Service(short) override {
    const std::string row = RowText(25);
    const size_t start = row.find("****  ");
    const size_t end = row.rfind("  ****");
    const bool shown = start != std::string::npos && end != std::string::npos && end > start;
    if (shown) {
      const std::string text = row.substr(start + 6, end - start - 6);
      if (!showing_ || messages.back() != text) messages.push_back(text);
    }
    showing_ = shown;
    if (platform::NowMs() < end_) {
      due_ = platform::NowMs() + 1;
    } else {
      due_.reset();
    }
  }

  // How many of the messages held this text.
  int Count(std::string_view text) const {
    return int(std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.find(text) != std::string::npos;
    }));
  }

  std::vector<std::string> messages;

 private:
  static constexpr uint64_t kWatchMs = 600000;
  std::optional<uint64_t> due_;
  uint64_t end_;
  bool showing_ = false;  // a message stands on the row: the same one again is not new
};
