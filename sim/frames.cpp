// Escaping on the way out, unescaping and resynchronising on the way in.
#include "sim/frames.h"

namespace pk232sim {

namespace {
bool NeedsEscape(char b) {
  return b == ascii::SOH || b == ascii::DLE || b == ascii::ETB;
}
}  // namespace

std::string EscapeBody(std::string_view body) {
  std::string out;
  out.reserve(body.size() + 4);
  for (char b : body) {
    if (NeedsEscape(b)) out += ascii::DLE;
    out += b;
  }
  return out;
}

std::string FrameBytes(char control, std::string_view body) {
  return std::string(1, ascii::SOH) + control + EscapeBody(body) + ascii::ETB;
}

void FrameParser::Feed(std::string_view bytes, std::vector<Frame>& out) {
  for (char b : bytes) Take(b, out);
}

void FrameParser::Take(char b, std::vector<Frame>& out) {
  switch (state_) {
    case State::Idle:
      if (b == ascii::SOH) state_ = State::Control;
      return;
    case State::Control:
      if (b == ascii::SOH) return;
      if (b == ascii::ETB) {
        state_ = State::Idle;  // a frame without a control byte carries nothing
        return;
      }
      current_ = Frame{b, {}, true};
      state_ = State::Body;
      return;
    case State::Escaped:
      current_.body += b;
      state_ = State::Body;
      return;
    case State::Body:
      if (b == ascii::DLE) {
        state_ = State::Escaped;
      } else if (b == ascii::ETB) {
        out.push_back(std::move(current_));
        state_ = State::Idle;
      } else if (b == ascii::SOH) {
        current_.complete = false;
        out.push_back(std::move(current_));
        state_ = State::Control;
      } else {
        current_.body += b;
      }
      return;
  }
}

}  // namespace pk232sim
