// The transcript: one line per event, "<ms> <KIND> <detail>", ms counted from the start.
//   RX  every chunk of bytes read from the line, as hex pairs
//   RF  a frame taken: control ("SP" for the space of a data frame) and quoted body
//   TX  a frame sent: control, quoted body, and a note when a fault changed it
//   TT  plain text sent in command mode, quoted
//   EV  anything else: control lines, faults, link events
// Quoted texts show printable ASCII as itself and every other byte as \r, \n or \xNN.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "sim/frames.h"

namespace pk232sim {

std::string QuoteBytes(std::string_view bytes);
std::string ControlName(char control);

class Transcript {
 public:
  explicit Transcript(std::FILE* out = nullptr) : out_(out) {}
  void Received(int64_t ms, std::string_view bytes);
  void FrameTaken(int64_t ms, const Frame& frame);
  void FrameSent(int64_t ms, char control, std::string_view body, std::string_view note);
  void TextSent(int64_t ms, std::string_view text, std::string_view note);
  void Event(int64_t ms, std::string_view what);

 private:
  void Line(int64_t ms, std::string_view kind, std::string_view detail);
  std::FILE* out_;
};

}  // namespace pk232sim
