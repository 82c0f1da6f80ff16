// The first parallel printer, MS-DOS device "LPT1", opened once at start for raw output:
// every byte reaches it unchanged. TELVARA_LPT1 names the host device or file (a file
// outside /dev is created when missing and written at its end; a device is never made),
// or, written "|COMMAND", a command that takes each print job on its standard input
// ("|lp" prints through the spooler).
// Without it: /dev/lp0 when it exists, else "|lp" when lp is installed, else no printer.
// A printer that is not there fails every write, as a printer that is not ready does.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_errors.h"

namespace platform {

// Opens LPT1 and registers its close as a platform clean-up.
void OpenPrinter();
void ClosePrinter();
// 0, or kDeviceWriteFault when the printer did not take the bytes.
int PrinterWrite(uint8_t byte);
int PrinterWrite(std::string_view bytes);
// Completes a print job: a command's input is closed, so that the job is submitted,
// and its end awaited. 0, or kDeviceWriteFault when the command failed.
int EndPrintJob();

}  // namespace platform
