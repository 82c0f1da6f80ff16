// Any line rate on a Linux tty, through the kernel's termios2 and BOTHER. Kept in its
// own file: the kernel's <asm/termbits.h> cannot share one with <termios.h>.
#pragma once

#include <cstdint>

namespace platform {

// Sets both rates of the tty on fd to baud; false (errno set) when the tty refuses.
bool SetAnyBaud(int fd, uint32_t baud);

}  // namespace platform
