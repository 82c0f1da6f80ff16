// The tests' peer on a UART's wire: it records every byte the program sends with its
// machine time, and delivers scripted bytes at their due times on the virtual clock
// while RTS is up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  // What it answers the host-mode check "GG" with; none when empty.
  std::string ggPollAnswer;
  // A controller that acknowledges each whole data frame ('_' "XX" LF) this long after
  // its ETB, the first acksLeft of them; none when unset.
  std::optional<uint64_t> ackDelayMs;
  size_t acksLeft = SIZE_MAX;
  void Send(uint8_t byte) override {
    sent.push_back({platform::NowMs(), byte});
    if (!pollAnswer.empty() && SentEndsWith("\x01OOP\x17")) DeliverNow(pollAnswer);
    if (!ggPollAnswer.empty() && SentEndsWith("\x01OGG\x17")) DeliverNow(ggPollAnswer);
    if (ackDelayMs && DataFrameEnds(byte) && acksLeft > 0) {
      --acksLeft;
      Deliver(std::string_view("\x01_XX\n\x17", 6), platform::NowMs() + *ackDelayMs);
    }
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
  // Follows the frames sent: true at the ETB of a data frame (SOH, space, body).
  bool DataFrameEnds(uint8_t byte) {
    const bool escaped = std::exchange(escaped_, false);
    if (escaped) return false;
    if (byte == 0x01) {
      frameHead_ = true;
      inData_ = false;
    } else if (frameHead_) {
      frameHead_ = false;
      inData_ = byte == ' ';
    } else if (inData_ && byte == 0x10) {
      escaped_ = true;
    } else if (inData_ && byte == 0x17) {
      inData_ = false;
      return true;
    }
    return false;
  }

  bool open_ = false;
  bool frameHead_ = false, inData_ = false, escaped_ = false;
  std::deque<SentByte> scheduled_;
  std::deque<uint8_t> arrived_;
};
