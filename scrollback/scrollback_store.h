// The scrollback store: a ring of the most recent received bytes, exactly as the receive
// pane showed them, in one memory block obtained from the system. Lines longer than the
// pane (78 bytes) are broken by a 0 byte that the store adds itself.
#pragma once

#include <cstdint>

inline constexpr uint8_t kSoftBreak = 0;
inline constexpr uint8_t kScrollbackLineWidth = 78;

struct ScrollbackBuffer {
  uint8_t* storage = nullptr;  // positions 1..capacity; byte 0 of the block is unused
  // The ring's size, the size of the block it holds (0: the store is off). It is
  // written back into scrollbackSize and never read from there between allocations, so
  // a changed setting cannot take a position past the block.
  uint16_t capacity = 0;
  uint16_t firstPos = 1;  // the oldest byte
  uint16_t nextPos = 1;   // where the next byte goes
  uint16_t count = 0;
  uint8_t lineLength = 0;  // bytes since the last CR, LF or soft break
};
extern ScrollbackBuffer scrollbackBuffer;

// Empties the store and obtains its block for scrollbackSize bytes, or as many as memory
// allows; the capacity it got is written back into scrollbackSize.
void AllocateScrollback();
void FreeScrollback();
uint16_t StepForward(uint16_t position);
uint16_t StepBack(uint16_t position);
void StoreScrollbackChar(uint8_t c);

// Gives the block back and forgets the store.
void ResetScrollback();
