// termios2 on its own: the standard table has no entry for most rates the 8250's
// divisors give (115200 / 7, / 1047 ...), BOTHER takes any.
#include "platform/host/termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool SetAnyBaud(int fd, uint32_t baud) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace platform
