// The stand-in controller's state machine driven with bytes and times and no pty: what
// the program would read back after each thing it sends.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "sim/controller.h"
#include "sim/transcript.h"

namespace pk232sim {

// Frame bytes written out by hand, so the tests do not trust the sim's own encoder.
inline std::string Raw(char control, std::string_view body) {
  return std::string("\x01") + control + std::string(body) + "\x17";
}

class SimDriver {
 public:
  explicit SimDriver(SimConfig config = {}) : sim(config, transcript), timing(config.timing) {}

  std::string Send(std::string_view bytes) {
    sim.Receive(now, bytes);
    return sim.Take(now);
  }
  std::string Command(std::string_view mnemonicAndArg) { return Send(Raw('O', mnemonicAndArg)); }
  std::string Data(std::string_view text) { return Send(Raw(' ', text)); }
  std::string Status() { return Command("OP"); }

  // Everything the sim sends in the next ms milliseconds, its timers run as they fall due.
  std::string RunFor(int64_t ms) {
    const int64_t end = now + ms;
    std::string out;
    for (int64_t due = sim.NextDue(); due <= end; due = sim.NextDue()) {
      now = std::max(now, due);
      out += sim.Take(now);
    }
    now = end;
    return out + sim.Take(now);
  }

  // As the program starts it: blocks come unasked and what is sent is echoed.
  void StartHostMode() {
    Send("echo off\r");
    Send("Mycall DL1ABC\r");
    Send("hpoll off\r");
    Send("EAS ON\r");
    Send("host on\r");
  }

  Transcript transcript;
  Controller sim;
  Timing timing;
  int64_t now = 0;
};

}  // namespace pk232sim
