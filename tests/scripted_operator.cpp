/*
 * Both classes here hook into the machine's clock: they register themselves on construction, are
 * serviced when DueMs falls due, and unregister on destruction. The operator saves the screen,
 * runs the step's act and queues its keys, while the log samples the message row.
 */
#include "scripted_operator.h"

#include "platform/pc/keyboard.h"

namespace {
inline constexpr uint64_t kThinkMs = 10000;
}

ScriptedOperator::ScriptedOperator(std::vector<std::string> steps)
    : steps_(std::move(steps)), due_(platform::NowMs() + kThinkMs) {
  platform::AddEventSource(this);
}

ScriptedOperator::~ScriptedOperator() {
  platform::RemoveEventSource(this);
}

std::optional<uint64_t> ScriptedOperator::DueMs() const {
  // The number of screens seen is also the index of the next step, so ending here keeps Service
  // within steps_.
  if (seen_.size() >= steps_.size()) return std::nullopt;
  return due_;
}

void ScriptedOperator::Service(short) {
  seen_.push_back(platform::VideoCells());
  const size_t step = seen_.size() - 1;
  if (auto act = acts_.find(step); act != acts_.end()) act->second();
  const std::string& keys = steps_[step];
  for (size_t i = 0; i < keys.size(); ++i) {
    // The bytes 0 and 33 push extended key 33; a 0 at the very end goes out as an ordinary key.
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      platform::PushExtendedKey(uint8_t(keys[++i]));
    } else {
      platform::PushKey(uint8_t(keys[i]));
    }
  }
  due_ = platform::NowMs() + kThinkMs;
}

std::string ScriptedOperator::SeenText(size_t step, int row, int first, int last) const {
  std::string s;
  for (int c = first; c <= last; ++c) s += char(SeenCell(step, c, row).ch);
  return s;
}

platform::Cell ScriptedOperator::SeenCell(size_t step, int column, int row) const {
  // Rows and columns count from 1, so column 1 of row 2 is index kColumns.
  return seen_.at(step)[size_t((row - 1) * platform::kColumns + column - 1)];
}

std::string Extended(uint8_t scan) {
  // Built by count, because a "\0" literal converted to a string would be empty.
  return std::string(1, '\0') + char(scan);
}

MessageLog::MessageLog() : due_(platform::NowMs() + 1) {
  platform::AddEventSource(this);
}

MessageLog::~MessageLog() {
  platform::RemoveEventSource(this);
}

std::optional<uint64_t> MessageLog::DueMs() const {
  return due_;
}

void MessageLog::Service(short) {
  due_ = platform::NowMs() + 1;
  std::string row;
  for (int c = 1; c <= platform::kColumns; ++c) {
    row += char(platform::VideoCells()[size_t(24 * platform::kColumns + c - 1)].ch);
  }
  // In "****  Hi  ****" open is 0 and close is 8, so two characters are taken from position 6.
  const size_t open = row.find("****  "), close = row.rfind("  ****");
  if (open == std::string::npos || close == std::string::npos || close <= open) return;
  const std::string message = row.substr(open + 6, close - open - 6);
  // A message that stays up over many looks is logged once, as is one that returns with no other
  // between.
  if (messages_.empty() || messages_.back() != message) messages_.push_back(message);
}
