// Whose controlling terminal a tty device is. A serial program that opens a terminal in
// use switches off its echo and line editing and writes polls into it; a device name
// that comes back after a hang-up (a pseudo-terminal's number reused) may well be one.
#pragma once

#include <sys/types.h>

namespace platform {

struct TerminalOwner {
  bool ownTerminal = false;  // this program's own terminal (/dev/tty, standard I/O)
  pid_t process = 0;         // else the process whose controlling terminal it is; 0: none
};

TerminalOwner ControllingOwner(dev_t device);

}  // namespace platform
