#include "link/link_state.h"

LinkStatus linkStatus;
HostModeState hostModeState;

void ResetLinkState() {
  linkStatus = LinkStatus{};
  hostModeState = HostModeState{};
}
