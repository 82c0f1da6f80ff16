// Calls of stations worked often, read once at start from "TELVARA.CAL" (one call per
// line, the last line not offered), offered by ALT-F5 for a one-key connect; the
// connect command itself; and the operator's correction of the partner's call.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/text.h"

inline constexpr int kMaxCalls = 9;

struct CallListState {
  std::array<PString<8>, kMaxCalls + 1> callList{};  // 1..callCount; element 0 unused
  uint8_t callCount = 0;                             // 0..9
  bool callListLoaded = false;
};
extern CallListState calls;
void ResetCallList();

void LoadCallList();
void CallFromList();
void EditPartnerCall();
