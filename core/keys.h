// The key path of the main loop: the last key taken and the stack of keys the program
// feeds back into it as if typed.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kPendingKeys = 10;

struct KeyState {
  uint8_t keyChar = 0;  // 0 for an extended key
  uint8_t keyScan = 0;  // scan code of the last extended key; 0 for an ordinary key
  std::array<uint8_t, kPendingKeys + 1> pendingKeys{};  // 1..pendingCount; 0 unused
  uint8_t pendingCount = 0;
  bool f10Latch = false;
  uint16_t pollCounter = 0;
};
extern KeyState keys;

// Pushes a key onto the pending stack; a push onto a full stack is dropped.
void PushPendingKey(uint8_t ch);
void ReadKeyCode();
