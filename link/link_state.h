// The program's picture of the controller, as the receive path last decoded it.
#pragma once

#include <cstdint>

#include "base/link_state.h"
#include "base/text.h"

// 'P' PACTOR, 'A' AMTOR, 0 otherwise.
using ModeFamily = char;

struct LinkStatus {
  LinkState linkState = LinkState::kNone;
  ModeFamily modeFamily = 0;
  PString<6> statusText;
  bool sending = false;
  bool connectSeen = false;
  bool maildropOn = false;
  PString<10> partnerCall;
  PString<15> statusFrame;
  PString<40> linkMessage;
  bool lastRxWasCR = false;
  // Data frames the controller has acknowledged as taken, counted from the start; it
  // holds an acknowledgement back while its transmit buffer is busy.
  uint32_t dataAcks = 0;
};
extern LinkStatus linkStatus;

// Whether the controller is addressed in host mode or as a plain terminal.
struct HostModeState {
  bool tncReady = false;
  bool hostMode = false;
  bool tncConfigured = false;
  bool dumbTerminal = false;
  bool maildropCheck = false;
  bool pollBlocks = false;  // HPOLL stayed ON: blocks come only when polled with "GG"
};
extern HostModeState hostModeState;
void ResetLinkState();
