#include "screen/leave_program.h"

#include "platform/dos/exit.h"

namespace {

void (*orderlyEnd)() = nullptr;

}  // namespace

void JoinProgramEnd(void (*end)()) {
  orderlyEnd = end;
}

// The orderly end does not return; before it has joined, the exit chain ends the
// program.
void LeaveProgram() {
  if (orderlyEnd != nullptr) orderlyEnd();
  platform::Halt(0);
}
