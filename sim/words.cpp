// Spaces and tabs separate words; nothing else is special.
#include "sim/words.h"

#include <cctype>
#include <charconv>

namespace pk232sim {

namespace {
bool Blank(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

// The result is a view into the caller's text and must not outlive it. Text of blanks alone gives
// an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

Words SplitWord(std::string_view line) {
  line = Trim(line);
  // For " mycall  dl1abc " this stops at 6, giving "mycall" and "dl1abc".
  size_t end = 0;
  while (end < line.size() && !Blank(line[end])) ++end;
  return {line.substr(0, end), Trim(line.substr(end))};
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative values, hence the unsigned cast first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<int64_t> NumberIn(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end refuses trailing characters, as in "12x"; a number too large for int64_t fails
  // through error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace pk232sim
