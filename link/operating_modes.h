// The operations behind the function keys that drive the controller's modes. None
// waits for the controller: the next status poll shows the change (AMTOR FEC and the
// early poll after F7 excepted).
#pragma once

#include <string_view>

#include "base/text.h"

struct OperatingState {
  bool wordOut = false;
  Text lastCalledCall;  // whole, unlike partnerCall: F5 calls it again
};
extern OperatingState operating;
void ResetOperatingModes();

void PactorStandby();
void AmtorStandby();
void ToggleWordOut();
void ConnectPrompt();
// Sends "PG" + call in PACTOR, "AC" + call in AMTOR (nothing while the mode family is
// unknown or no own call is set) and records the call as partner call and last called
// call.
void ConnectStation(std::string_view call);
void ToggleListen();
void UnprotoFec();
void SendTcAndSkipReply();
// ALT-T: the transmit pane cleared, and the controller's transmit buffer with it.
void ClearTransmitText();
void SendCallIdent();
void ChangeDirection();
void ToggleMaildropCheck();
void ToggleMaildrop();
// A byte received while the dumb terminal is on.
void DumbTerminalReceive();
