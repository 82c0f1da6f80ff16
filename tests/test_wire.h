// The tests' peer on a UART's wire: it records every byte the program sends with its
// machine time, and delivers scripted bytes at their due times on the virtual clock
// while RTS is up.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/wire.h"

struct SentByte {
  uint64_t atMs;
  uint8_t byte;
};

class TestWire : public platform::Wire {
 public:
  bool present = true;  // Open fails when false
  std::vector<SentByte> sent;
  platform::LineSettings line;
  bool dtr = false, rts = false;
  platform::ModemInputs inputs;  // what the controller's lines say

  bool Open() override { return open_ = present; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  // What a controller in host mode answers each status poll with; none when empty.
  std::string pollAnswer;
  void Send(uint8_t byte) override {
    sent.push_back({platform::NowMs(), byte});
    if (!pollAnswer.empty() && SentEndsWith("\x01OOP\x17")) DeliverNow(pollAnswer);
  }
  void SetLine(const platform::LineSettings& l) override { line = l; }
  void SetModemLines(bool d, bool r) override { dtr = d, rts = r; }
  platform::ModemInputs ReadModemInputs() override { return inputs; }
  // RTS low holds the controller off: what it sends waits.
  bool Receive(uint8_t& byte) override {
    if (!rts || arrived_.empty()) return false;
    byte = arrived_.front();
    arrived_.pop_front();
    return true;
  }

  std::optional<uint64_t> DueMs() const override {
    if (scheduled_.empty()) return std::nullopt;
    return scheduled_.front().atMs;
  }
  void Service(short) override {
    while (!scheduled_.empty() && scheduled_.front().atMs <= platform::NowMs()) {
      arrived_.push_back(scheduled_.front().byte);
      scheduled_.pop_front();
    }
  }

  // Bytes the controller sends, arriving at machine time atMs (in order).
  void Deliver(std::string_view bytes, uint64_t atMs) {
    for (char c : bytes) scheduled_.push_back({atMs, uint8_t(c)});
  }
  void DeliverNow(std::string_view bytes) { Deliver(bytes, platform::NowMs()); }

  bool SentEndsWith(std::string_view tail) const {
    if (sent.size() < tail.size()) return false;
    const size_t from = sent.size() - tail.size();
    for (size_t i = 0; i < tail.size(); ++i) {
      if (sent[from + i].byte != uint8_t(tail[i])) return false;
    }
    return true;
  }

  // Everything sent so far, as one string.
  std::string SentText() const {
    std::string s;
    for (const SentByte& b : sent) s += char(b.byte);
    return s;
  }

 private:
  bool open_ = false;
  std::deque<SentByte> scheduled_;
  std::deque<uint8_t> arrived_;
};
