// Host-mode frames as the PK-232 puts them on the wire: SOH, a control byte, the body,
// ETB. Inside the body SOH, DLE and ETB each travel behind a DLE, in both directions, so
// an unescaped SOH always starts a frame and an unescaped ETB always ends one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pk232sim {

namespace ascii {
inline constexpr char SOH = 0x01;
inline constexpr char ETX = 0x03;  // the COMMAND character: converse mode back to command mode
inline constexpr char EOT = 0x04;  // data 04h: end the link, unproto or FEC
inline constexpr char LF = 0x0A;
inline constexpr char CR = 0x0D;
inline constexpr char BS = 0x08;
inline constexpr char DLE = 0x10;
inline constexpr char XON = 0x11;
inline constexpr char XOFF = 0x13;
inline constexpr char CAN = 0x18;  // CANLINE: the line being typed is dropped
inline constexpr char ETB = 0x17;
inline constexpr char SUB = 0x1A;  // data 1Ah: PACTOR changeover
}  // namespace ascii

std::string EscapeBody(std::string_view body);
std::string FrameBytes(char control, std::string_view body);

struct Frame {
  char control = 0;
  std::string body;      // unescaped
  bool complete = true;  // false: cut short by the next SOH before its ETB
};

// Bytes outside frames are dropped; a frame may arrive over any number of calls.
class FrameParser {
 public:
  void Feed(std::string_view bytes, std::vector<Frame>& out);
  void Reset() { state_ = State::Idle; }

 private:
  enum class State { Idle, Control, Body, Escaped };
  void Take(char b, std::vector<Frame>& out);
  State state_ = State::Idle;
  Frame current_;
};

}  // namespace pk232sim
