#include "serial/port_flow.h"

#include "platform/pc/machine_setup.h"

char PortFlow() {
  return platform::CableHasHandshake() ? 'H' : 'K';
}
