// Lines are flushed one by one so that a test can read the file while the sim runs.
#include "sim/transcript.h"

namespace pk232sim {

namespace {
// Taking an unsigned byte keeps b >> 4 within 0 to 15, the bounds of kDigits. The byte 0x9C picks
// digits 9 and 12 and gives "9C".
std::string Hex(unsigned char b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

std::string WithNote(std::string text, std::string_view note) {
  if (!note.empty()) text += " (" + std::string(note) + ")";
  return text;
}
}  // namespace

// The quote and the backslash are escaped too, so a typed backslash followed by r shows as \\r and
// can't be mistaken for a CR byte. The byte 0x1B has no short form and comes out as \x1B.
std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x" + Hex(b);
    }
  }
  return out + "\"";
}

std::string ControlName(char control) {
  const auto b = static_cast<unsigned char>(control);
  // A bare space would be lost among the spaces that separate the fields of a line.
  if (b == ' ') return "SP";
  if (b > 0x20 && b < 0x7F) return std::string(1, control);
  return "x" + Hex(b);
}

void Transcript::Received(int64_t ms, std::string_view bytes) {
  std::string hex;
  for (char c : bytes) {
    // The separator goes before every pair but the first, so no line ends in a stray space.
    if (!hex.empty()) hex += ' ';
    hex += Hex(static_cast<unsigned char>(c));
  }
  Line(ms, "RX", hex);
}

void Transcript::FrameTaken(int64_t ms, const Frame& frame) {
  Line(ms, "RF",
       WithNote(ControlName(frame.control) + " " + QuoteBytes(frame.body),
                frame.complete ? "" : "no ETB"));
}

void Transcript::FrameSent(int64_t ms, char control, std::string_view body, std::string_view note) {
  Line(ms, "TX", WithNote(ControlName(control) + " " + QuoteBytes(body), note));
}

void Transcript::TextSent(int64_t ms, std::string_view text, std::string_view note) {
  Line(ms, "TT", WithNote(QuoteBytes(text), note));
}

void Transcript::Event(int64_t ms, std::string_view what) {
  Line(ms, "EV", what);
}

void Transcript::Line(int64_t ms, std::string_view kind, std::string_view detail) {
  // Without an output file every entry point does nothing, so callers need no check.
  if (out_ == nullptr) return;
  // A string_view need not end in a null byte, so the length is passed as the precision, which
  // printf takes as an int.
  std::fprintf(out_, "%lld %.*s %.*s\n", static_cast<long long>(ms), static_cast<int>(kind.size()),
               kind.data(), static_cast<int>(detail.size()), detail.data());
  std::fflush(out_);
}

}  // namespace pk232sim
