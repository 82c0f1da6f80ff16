// The operations behind the function keys that drive the controller's modes. None
// waits for the controller: the next status poll shows the change.
#pragma once

#include "core/text.h"

struct OperatingState {
  bool wordOut = false;
  PString<10> lastCalledCall;
};
extern OperatingState operating;

void PactorStandby();
void ToggleWordOut();
// A byte received while the dumb terminal is on.
void DumbTerminalReceive();
