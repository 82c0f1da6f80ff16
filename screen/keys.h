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
void ResetKeys();

// One key from the keyboard: an extended key is one key, its 0 byte and scan code
// taken together, so that no scan code is ever mistaken for a typed character.
struct KeyCode {
  uint8_t ch = 0;    // 0 for an extended key
  uint8_t scan = 0;  // the extended key's scan code; 0 for an ordinary key
  bool operator==(const KeyCode&) const = default;
};
KeyCode ReadWholeKey();

// Pushes a key onto the pending stack; a push onto a full stack is dropped.
void PushPendingKey(uint8_t ch);
void ReadKeyCode();
