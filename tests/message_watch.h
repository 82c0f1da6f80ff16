// Watches the message row while the program waits and keeps each message it shows, in
// order: messages that the status line or a redrawn screen covers again stay seen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/pc/machine.h"

class MessageWatch : public platform::EventSource {
 public:
  MessageWatch() : due_(platform::NowMs()) { platform::AddEventSource(this); }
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
    due_ = platform::NowMs() + 1;
  }

  std::vector<std::string> messages;

 private:
  uint64_t due_;
};
