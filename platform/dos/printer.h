// The first parallel printer, MS-DOS device "LPT1", opened once at start for raw output:
// every byte reaches it unchanged. TELVARA_LPT1 names the host device or file (a file is
// created when missing and written at its end); without it /dev/lp0. A printer that did
// not open fails every write, as a printer that is not ready does.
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

}  // namespace platform
