// The PC keyboard as the BIOS offers it: a queue of key bytes, where an extended key
// reads as 0 and then its scan code. The terminal's decoder (or a test) fills it.
#pragma once

#include <cstdint>

namespace platform {

// True when a key waits. Called again with nothing done since its last call (an idle
// pass of a polling loop), it counts a millisecond of machine time, which is waited
// for a hundred passes at a time unless input comes first.
bool KeyPressed();
// Waits for a key and returns its next byte.
uint8_t ReadKey();

// For the decoders: an ordinary key, and an extended key (0 followed by scan).
void PushKey(uint8_t ch);
void PushExtendedKey(uint8_t scan);
void ClearKeyboard();

// Called when the program takes a key byte from the queue: what it changes next on the
// screen is the key's doing.
using KeyTakenHook = void (*)();
void SetKeyTakenHook(KeyTakenHook hook);

// Marks that the program did something besides testing for a key (it waited, ran a
// child program, took a received byte), so that the next KeyPressed is no idle pass.
void NoteProgramActive();

}  // namespace platform
