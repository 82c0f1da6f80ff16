// Small text helpers for command lines: the controller reads words without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pk232sim {

struct Words {
  std::string_view first;
  std::string_view rest;  // trimmed
};

std::string_view Trim(std::string_view text);
Words SplitWord(std::string_view line);
std::string Upper(std::string_view text);
// A whole decimal number within [low, high], or nothing.
std::optional<int64_t> NumberIn(std::string_view text, int64_t low, int64_t high);

}  // namespace pk232sim
