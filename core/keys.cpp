// The key path: one key from the pending stack or the keyboard, and RETURN's LF.
#include "core/keys.h"

#include "link/host_output.h"
#include "platform/pc/keyboard.h"

KeyState keys;

// The stack holds ten keys; the word wrap and RETURN push at most a few, so a push
// onto a full stack would only come from a runaway caller and is dropped.
void PushPendingKey(uint8_t ch) {
  if (keys.pendingCount >= kPendingKeys) return;
  keys.pendingCount++;
  keys.pendingKeys[keys.pendingCount] = ch;
}

void ReadKeyCode() {
  keys.keyChar = platform::ReadKey();
  keys.keyScan = keys.keyChar == 0 ? platform::ReadKey() : 0;
  if (keys.keyChar == CR) {
    keys.pendingCount = 1;
    keys.pendingKeys[1] = LF;
  }
}
