// The BIOS keyboard buffer, and the idle wait of a polling loop. A test for a key with
// nothing done since the last one is an idle pass; the main loop's timing counts its
// passes (the status poll every 101), so each idle pass stands for a millisecond of
// machine time. Waking the host once a pass would cost hundreds of wakeups a second:
// the time of a run of idle passes is waited in one piece, which a key or a received
// byte cuts short, and the run's passes then go through at once. A loop that does
// nothing but test for keys (the dumb terminal with a quiet line, a menu) comes through
// whole runs with nothing done between them; each such run is twice as long as the one
// before, up to a second, so that it wakes the host about once a second. A wait that
// something else ends early (a frame drawn, the bell's end) brought the program
// nothing: the passes after it wait for the rest of the run, and no pass runs before
// its time.
#include "platform/pc/keyboard.h"

#include <algorithm>
#include <deque>

#include "platform/pc/machine.h"

namespace platform {
namespace {

inline constexpr int kIdlePassMs = 1;
inline constexpr int kIdleRunPasses = 100;
inline constexpr int kLongestIdleRunPasses = 1000;

std::deque<uint8_t> buffer;
bool testedSinceWait = false;
int idlePasses = 0;              // in the current run
int runPasses = kIdleRunPasses;  // the current run's length
uint64_t runEndsMs = 0;          // when the current run's time is over
KeyTakenHook keyTaken = nullptr;

void StartIdleRun() {
  testedSinceWait = false;
  idlePasses = 0;
  runPasses = kIdleRunPasses;
}

// The first pass of each run waits for the whole run; the rest go through. A polling
// loop that does something every few passes (the main loop's status poll after 101)
// thus still waits in every round of a hundred.
void IdlePass() {
  if (idlePasses == runPasses) {
    idlePasses = 0;
    runPasses = std::min(2 * runPasses, kLongestIdleRunPasses);
  }
  if (idlePasses++ == 0) runEndsMs = NowMs() + uint64_t(runPasses * kIdlePassMs);
  const uint64_t now = NowMs();
  if (now < runEndsMs) {
    PumpIdle(int(runEndsMs - now));
  } else {
    Pump(0);
  }
}

}  // namespace

bool KeyPressed() {
  if (buffer.empty() && testedSinceWait) {
    IdlePass();
  } else {
    Pump(0);
  }
  testedSinceWait = true;
  return !buffer.empty();
}

uint8_t ReadKey() {
  StartIdleRun();
  while (buffer.empty()) Pump(-1);
  const uint8_t key = buffer.front();
  buffer.pop_front();
  if (keyTaken) keyTaken();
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
  StartIdleRun();
}

void SetKeyTakenHook(KeyTakenHook hook) {
  keyTaken = hook;
}

void NoteProgramActive() {
  StartIdleRun();
}

}  // namespace platform
