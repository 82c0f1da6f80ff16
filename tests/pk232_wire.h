// A PK-232 on the fake machine's wire, as far as the start-up needs one: it signs on
// signOnDelayMs after every "restart" from the answerOn'th on, a byte a millisecond as
// at 9600 baud; "host on" takes it into host mode, where it answers the poll and the
// HPOLL query and command, and the leaving frame takes it out. At 7 bits (sevenBit) its
// bytes carry even parity in bit 7 until "AWL 8" and "par 0" are followed by a restart.
#pragma once

#include <bit>
#include <string>

#include "test_wire.h"

class Pk232Wire : public TestWire {
 public:
  int restarts = 0;
  int answerOn = 1;
  uint64_t signOnDelayMs = 300;
  bool inHostMode = false;
  bool sevenBit = false;
  std::string signOn = "\r\nAEA PK-232M\r\ncmd:";
  int hostEntries = 0;
  int ggAnswerFrom = 1;  // the host-mode entry from which the poll is answered
  // Host-mode answers; an empty one is not sent.
  std::string ggAnswer = std::string("\x01OGG\0\x17", 6);
  std::string hpollAnswer = "\x01OHPN\x17";
  std::string hpollOffAnswer = std::string("\x01OHP\0\x17", 6);

  void Send(uint8_t byte) override {
    TestWire::Send(byte);
    if (inHostMode) {
      if (SentEndsWith("\x01OGG\x17") && hostEntries >= ggAnswerFrom) Answer(ggAnswer);
      if (SentEndsWith("\x01OHP\x17")) Answer(hpollAnswer);
      if (SentEndsWith("\x01OHPN\x17")) Answer(hpollOffAnswer);
      inHostMode = !SentEndsWith("\x01OHON\x17");
      return;
    }
    if (SentEndsWith("host on\r")) inHostMode = ++hostEntries > 0;
    if (SentEndsWith("AWL 8\r")) eightBits_ = true;
    if (SentEndsWith("par 0\r")) noParity_ = true;
    if (SentEndsWith("restart\r") && ++restarts >= answerOn) {
      sevenBit = sevenBit && !(eightBits_ && noParity_);
      const uint64_t at = platform::NowMs() + signOnDelayMs;
      for (size_t i = 0; i < signOn.size(); ++i) Deliver(OnLine(signOn.substr(i, 1)), at + i);
    }
  }

 private:
  void Answer(const std::string& frame) {
    if (!frame.empty()) DeliverNow(frame);
  }
  std::string OnLine(std::string bytes) const {
    if (!sevenBit) return bytes;
    for (char& b : bytes) {
      if (std::popcount(uint8_t(b)) % 2 == 1) b = char(uint8_t(b) | 0x80);
    }
    return bytes;
  }
  bool eightBits_ = false, noParity_ = false;
};
