// What linked stand-ins tell each other over their channel: one event per thing a
// station puts on the air (a call and its answer, a block of text, a changeover, a
// repeat request, the end of a link, unproto or FEC text). On the socket each event is
// one line of printable ASCII, its fields separated by blanks:
//   KIND FAMILY FROM ARG TEXT
// KIND one letter, FAMILY 'P' (PACTOR) or 'A' (AMTOR), FROM the sender's MYCALL, ARG and
// TEXT escaped (every byte outside '!'..'~', and '%', as %HH; an empty field as "-").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pk232sim {

enum class AirKind : char {
  Call = 'C',     // ARG the address called (a call or a SELCALL), TEXT the caller's SELCALL
  Accept = 'K',   // the called station answers; ARG its SELCALL
  Text = 'T',     // a block of the link's text, as the air takes it
  Over = 'O',     // the sending side hands the link over
  BreakIn = 'B',  // the receiving side takes the link
  Repeat = 'R',   // a block that must be repeated; ARG the cycle in ms
  End = 'E',      // the link is ended by the sender
  Lost = 'L',     // the sender gave the link up after the retry limit
  Fade = 'F',     // the channel fades for ARG ms
  Unproto = 'U',  // unproto or FEC text, for every station that listens
};

struct AirEvent {
  AirKind kind = AirKind::Text;
  char family = 'P';
  std::string from;
  std::string arg;
  std::string text;
};

// One line with its LF.
std::string EncodeAirEvent(const AirEvent& event);
// A line without its LF; nothing when it is no event.
std::optional<AirEvent> DecodeAirEvent(std::string_view line);

}  // namespace pk232sim
