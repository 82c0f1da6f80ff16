// ALT-P: a named file sent to LPT1 byte for byte, as it stands, until its end, a printer
// error, a read error or ESC.
#pragma once

#include <cstdint>

void PrintFileCommand();
// Sends one byte to the printer unless an earlier byte of this job failed.
void PrintChar(uint8_t byte);
