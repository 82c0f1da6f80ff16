// The PC keyboard as the BIOS offers it: a queue of key bytes, where an extended key
// reads as 0 and then its scan code. The terminal's decoder (or a test) fills it.
#pragma once

#include <cstdint>

namespace platform {

// True when a key waits. Called again with no delay or key read since its last call,
// it first waits up to 1 ms for input, so that a polling loop does not burn a core.
bool KeyPressed();
// Waits for a key and returns its next byte.
uint8_t ReadKey();

// For the decoders: an ordinary key, and an extended key (0 followed by scan).
void PushKey(uint8_t ch);
void PushExtendedKey(uint8_t scan);
void ClearKeyboard();

// Marks that the program waited (Delay, a child program) so that the next KeyPressed
// answers without its idle wait.
void NoteProgramWaited();

}  // namespace platform
