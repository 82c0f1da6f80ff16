#include "sim/air_event.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pk232sim {

namespace {

constexpr std::string_view kKinds = "CKTOBRELFU";

std::string Escaped(std::string_view field) {
  if (field.empty()) return "-";
  std::string out;
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b > ' ' && b < 0x7F && c != '%' && !(field.size() == 1 && c == '-')) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view field) {
  if (field == "-") return std::string();
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexDigit(field[i + 1]), low = HexDigit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The line's blank-separated fields; false unless there are exactly five.
bool SplitFields(std::string_view line, std::array<std::string_view, 5>& fields) {
  size_t count = 0;
  for (size_t at = 0; at <= line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    if (blank == at || count == fields.size()) return false;
    fields[count++] = line.substr(at, blank - at);
    at = blank + 1;
  }
  return count == fields.size();
}

}  // namespace

std::string EncodeAirEvent(const AirEvent& e) {
  return std::string(1, static_cast<char>(e.kind)) + ' ' + e.family + ' ' + Escaped(e.from) + ' ' +
         Escaped(e.arg) + ' ' + Escaped(e.text) + '\n';
}

std::optional<AirEvent> DecodeAirEvent(std::string_view line) {
  std::array<std::string_view, 5> f;
  if (!SplitFields(line, f)) return std::nullopt;
  if (f[0].size() != 1 || kKinds.find(f[0][0]) == std::string_view::npos) return std::nullopt;
  if (f[1] != "P" && f[1] != "A") return std::nullopt;
  auto from = Unescaped(f[2]), arg = Unescaped(f[3]), text = Unescaped(f[4]);
  if (!from || !arg || !text) return std::nullopt;
  return AirEvent{static_cast<AirKind>(f[0][0]), f[1][0], std::move(*from), std::move(*arg),
                  std::move(*text)};
}

}  // namespace pk232sim
