// The key path: one key from the pending stack or the keyboard, and RETURN's LF.
#include "screen/keys.h"

#include "base/ascii.h"
#include "platform/pc/keyboard.h"

KeyState keys;

void ResetKeys() {
  keys = KeyState{};
}

// The stack holds ten keys; the word wrap and RETURN push at most a few, so a push
// onto a full stack would only come from a runaway caller and is dropped.
void PushPendingKey(uint8_t ch) {
  if (keys.pendingCount >= kPendingKeys) return;
  keys.pendingCount++;
  keys.pendingKeys[keys.pendingCount] = ch;
}

KeyCode ReadWholeKey() {
  KeyCode key;
  key.ch = platform::ReadKey();
  if (key.ch == 0) key.scan = platform::ReadKey();
  return key;
}

void ReadKeyCode() {
  const KeyCode key = ReadWholeKey();
  keys.keyChar = key.ch;
  keys.keyScan = key.scan;
  if (keys.keyChar == CR) {
    keys.pendingCount = 1;
    keys.pendingKeys[1] = LF;
  }
}
