// LPT1 on a host descriptor. The open does not wait (a FIFO without a reader, a printer
// that does not answer), and on a Linux parallel port the driver is asked to fail a
// write at once when the printer reports an error, instead of retrying for ever: MS-DOS
// gives the program "not ready" and the program tells the operator.
#include "platform/dos/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/dos/exit.h"
#include "platform/host/sys_call.h"
#include "platform/pc/machine_setup.h"

namespace platform {
namespace {

inline constexpr const char* kDefaultPrinter = "/dev/lp0";

int printerFd = -1;

}  // namespace

void OpenPrinter() {
  ClosePrinter();
  AddPlatformCleanup(ClosePrinter);
  const std::string named = SetupValue("TELVARA_LPT1").value_or("");
  // The default device is never created: a missing /dev/lp0 means no printer.
  const int create = !named.empty() ? O_CREAT : 0;
  const char* path = !named.empty() ? named.c_str() : kDefaultPrinter;
  printerFd = RetryOnInterrupt([&] {
    return open(path, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | create, 0666);
  });
  if (printerFd < 0) return;
  fcntl(printerFd, F_SETFL, O_APPEND);  // writes wait for the printer again
  ioctl(printerFd, LPABORT, 1);         // not a parallel port: refused, and harmless
}

void ClosePrinter() {
  if (printerFd < 0) return;
  close(printerFd);
  printerFd = -1;
}

int PrinterWrite(uint8_t byte) {
  return PrinterWrite(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

int PrinterWrite(std::string_view bytes) {
  if (printerFd < 0) return kDeviceWriteFault;
  while (!bytes.empty()) {
    const ssize_t n =
        RetryOnInterrupt([&] { return write(printerFd, bytes.data(), bytes.size()); });
    if (n <= 0) return kDeviceWriteFault;
    bytes.remove_prefix(size_t(n));
  }
  return 0;
}

}  // namespace platform
