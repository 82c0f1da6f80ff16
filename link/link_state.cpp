#include "link/link_state.h"

LinkStatus linkStatus;
HostModeState hostModeState;
