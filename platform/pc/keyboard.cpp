// The BIOS keyboard buffer. The idle wait of KeyPressed keeps a polling main loop
// from spinning: a second test in a row, with nothing done in between, waits up to
// 1 ms for input.
#include "platform/pc/keyboard.h"

#include <deque>

#include "platform/pc/machine.h"

namespace platform {
namespace {

std::deque<uint8_t> buffer;
bool testedSinceWait = false;

}  // namespace

bool KeyPressed() {
  Pump(buffer.empty() && testedSinceWait ? 1 : 0);
  testedSinceWait = true;
  return !buffer.empty();
}

uint8_t ReadKey() {
  testedSinceWait = false;
  while (buffer.empty()) Pump(-1);
  const uint8_t key = buffer.front();
  buffer.pop_front();
  return key;
}

void PushKey(uint8_t ch) {
  buffer.push_back(ch);
}

void PushExtendedKey(uint8_t scan) {
  buffer.push_back(0);
  buffer.push_back(scan);
}

void ClearKeyboard() {
  buffer.clear();
  testedSinceWait = false;
}

void NoteProgramWaited() {
  testedSinceWait = false;
}

}  // namespace platform
