// An operator who reads the screen each time the program waits for a key, then types
// the next step's keys. The look comes after ten seconds of machine time, longer than
// any pause or message of the program, so a step's keys are never typed into a pause
// that would discard them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/video.h"

class ScriptedOperator : public platform::EventSource {
 public:
  // One step: ordinary key bytes; "\0" followed by a scan code types an extended key.
  explicit ScriptedOperator(std::vector<std::string> steps);
  ~ScriptedOperator() override;
  std::optional<uint64_t> DueMs() const override;
  void Service(short) override;

  // The screen as it was seen before step i was typed.
  const platform::Screen& SeenBefore(size_t step) const { return seen_.at(step); }
  std::string SeenText(size_t step, int row, int first = 1, int last = 80) const;
  platform::Cell SeenCell(size_t step, int column, int row) const;
  size_t StepsTaken() const { return seen_.size(); }
  // Something the world does just before step i is typed (a file removed, a signal).
  void Before(size_t step, std::function<void()> act) { acts_[step] = std::move(act); }

 private:
  std::vector<std::string> steps_;
  std::vector<platform::Screen> seen_;
  std::map<size_t, std::function<void()>> acts_;
  uint64_t due_ = 0;
};

// The messages shown on row 25 in their order, each as the text between its markers:
// the row is looked at every millisecond of machine time.
class MessageLog : public platform::EventSource {
 public:
  MessageLog();
  ~MessageLog() override;
  std::optional<uint64_t> DueMs() const override;
  void Service(short) override;
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
  uint64_t due_;
};

// An extended key as a step's text.
std::string Extended(uint8_t scan);
