// Watches one screen row through the program's waits, so that a test sees each message
// the message window showed, however soon it was drawn over.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_machine.h"
#include "platform/pc/machine.h"

class RowWatch : public platform::EventSource {
 public:
  explicit RowWatch(int row = 25) : row_(row) { platform::AddEventSource(this); }
  ~RowWatch() override { platform::RemoveEventSource(this); }
  std::optional<uint64_t> DueMs() const override { return nextMs_; }
  void Service(short) override {
    nextMs_ = platform::NowMs() + 1;
    std::string now = RowText(row_);
    if (texts.empty() || texts.back() != now) texts.push_back(std::move(now));
  }
  // How many of the row's texts held this text.
  int Count(std::string_view text) const {
    return int(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.find(text) != std::string::npos;
    }));
  }
  std::vector<std::string> texts;

 private:
  int row_;
  uint64_t nextMs_ = platform::NowMs();
};
