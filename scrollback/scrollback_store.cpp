// A BS or DEL takes back what the pane takes back: the newest byte, or, right after a
// soft break, the break together with the byte before it. After a line end it takes
// back nothing, since the pane's cursor cannot go back over a line end.
#include "scrollback/scrollback_store.h"

#include "base/ascii.h"
#include "config/settings.h"
#include "platform/dos/dos_memory.h"

ScrollbackBuffer scrollbackBuffer;

namespace {

inline constexpr uint16_t kLeastCutSize = 4096;

ScrollbackBuffer& store = scrollbackBuffer;

uint16_t Paragraphs(uint16_t capacity) {
  return uint16_t(capacity / platform::kParagraphBytes + 1);
}

// The capacity that a block could be obtained for, with the block in storage.
uint16_t ObtainBlock(uint16_t capacity) {
  for (;;) {
    uint16_t largest = 0;
    if (platform::DosAllocate(Paragraphs(capacity), store.storage, largest) == 0) return capacity;
    store.storage = nullptr;
    if (capacity < kLeastCutSize || largest == 0) return 0;
    capacity = uint16_t((largest - 1) * platform::kParagraphBytes);
  }
}

void Advance() {
  if (store.count == store.capacity) {
    store.firstPos = StepForward(store.firstPos);
    store.nextPos = StepForward(store.nextPos);
  } else {
    store.nextPos = StepForward(store.nextPos);
    ++store.count;
  }
}

void Put(uint8_t c) {
  store.storage[store.nextPos] = c;
  Advance();
}

void TakeBack() {
  store.nextPos = StepBack(store.nextPos);
  --store.count;
}

void TakeBackNewest() {
  const uint8_t newest = store.storage[StepBack(store.nextPos)];
  if (newest == CR || newest == LF) return;
  if (newest == kSoftBreak && store.count >= 2) {
    TakeBack();
    TakeBack();
    store.lineLength = kScrollbackLineWidth - 1;
    return;
  }
  if (store.lineLength > 0) --store.lineLength;
  TakeBack();
}

}  // namespace

void AllocateScrollback() {
  store.firstPos = 1;
  store.nextPos = 1;
  store.count = 0;
  store.lineLength = 0;
  store.capacity = ObtainBlock(settings.scrollbackSize);
  settings.scrollbackSize = store.capacity;
}

// The block must not be written once it is given back, so the store is off until the
// next allocation; positions and count stay as they were.
void FreeScrollback() {
  if (store.storage) platform::DosFree(store.storage);
  store.storage = nullptr;
  store.capacity = 0;
}

uint16_t StepForward(uint16_t position) {
  return position >= store.capacity ? 1 : uint16_t(position + 1);
}

uint16_t StepBack(uint16_t position) {
  return position <= 1 ? store.capacity : uint16_t(position - 1);
}

void StoreScrollbackChar(uint8_t c) {
  if (c <= 3 || store.capacity == 0) return;
  if (store.count == 0) store.lineLength = 0;
  if ((c == BS || c == DEL) && store.count > 0) {
    TakeBackNewest();
    return;
  }
  Put(c);
  store.lineLength = (c == CR || c == LF) ? 0 : uint8_t(store.lineLength + 1);
  if (store.lineLength == kScrollbackLineWidth) {
    store.lineLength = 0;
    Put(kSoftBreak);
  }
}

void ResetScrollback() {
  FreeScrollback();
  store = ScrollbackBuffer{};
}
