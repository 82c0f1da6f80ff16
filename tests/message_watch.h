// Watches the message row while the program waits and keeps each message it shows, in
// order: messages that the status line or a redrawn screen covers again stay seen. It
// looks every millisecond of machine time for ten minutes, so a program that waits for
// a key that never comes still stops the test.
#pragma once

#include <optional>
#include <string>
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
    if (start != std::string::npos && end != std::string::npos && end > start) {
      const std::string text = row.substr(start + 6, end - start - 6);
      if (messages.empty() || messages.back() != text) messages.push_back(text);
    }
    if (platform::NowMs() < end_) {
      due_ = platform::NowMs() + 1;
    } else {
      due_.reset();
    }
  }

  std::vector<std::string> messages;

 private:
  static constexpr uint64_t kWatchMs = 600000;
  std::optional<uint64_t> due_;
  uint64_t end_;
};
