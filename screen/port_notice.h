// What the operator is told about the serial port: why its device could not be had, and
// bytes lost on the line.
#pragma once

#include <cstdint>

void ShowPortNotice(uint8_t port);
// Bytes lost since the last call (the ring full, the UART overrun, the controller
// holding CTS low, the device taking nothing) gather into one loss; it is said once, at
// the first call that finds no new one. Called where the main loop may show a message.
void ShowLostBytes();
