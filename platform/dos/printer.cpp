// LPT1 on a host descriptor, or on a command started for each print job. Writes never
// block: a printer (or a pipe, or a FIFO's reader) that takes no byte for the BIOS's
// printer time-out is "not ready", and meanwhile the machine keeps running, so received
// bytes go on into the ring. On a Linux parallel port the driver is asked to fail a
// write at once when the printer reports an error, instead of retrying for ever.
//
// A print command runs through /bin/sh in a session of its own, its output thrown
// away, so that nothing it says reaches the operator's terminal and no key typed there
// reaches it. Its job is complete when its input closes and it ends; a command still at
// work after a while is left to finish on its own and collected later.
#include "platform/dos/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_env.h"
#include "platform/host/cleanups.h"
#include "platform/host/controlling_tty.h"
#include "platform/host/sys_call.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_setup.h"

extern char** environ;

namespace platform {
namespace {

inline constexpr const char* kDefaultPrinter = "/dev/lp0";
inline constexpr std::string_view kDefaultCommand = "lp";
inline constexpr int kPrinterTimeoutMs = 30000;
inline constexpr int kPrinterPollMs = 10;
inline constexpr int kJobEndWaitMs = 10000;

struct Printer {
  int fd = -1;                 // the device or file, or the running command's input
  std::string command;         // empty unless LPT1 is a command
  int commandPid = -1;         // the command of the job under way
  std::vector<int> lingering;  // commands still at work after their job's end
};
Printer printer;

bool Installed(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = std::min(dirs.find(':'), dirs.size());
    const std::string dir(dirs.substr(0, colon).empty() ? "." : dirs.substr(0, colon));
    if (access((dir + "/" + std::string(program)).c_str(), X_OK) == 0) return true;
    dirs.remove_prefix(std::min(colon + 1, dirs.size()));
  }
  return false;
}

// A terminal in use (some process's controlling terminal, or the program's own) is no
// printer: the jobs would be written into someone's screen. A serial printer's tty is.
bool TerminalInUse(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const TerminalOwner owner = ControllingOwner(st.st_rdev);
  return owner.ownTerminal || owner.process != 0;
}

void OpenDevice(const char* path, bool create) {
  if (TerminalInUse(path)) return;
  printer.fd = RetryOnInterrupt([&] {
    return open(path,
                O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0),
                0666);
  });
  if (printer.fd >= 0) ioctl(printer.fd, LPABORT, 1);  // not a parallel port: refused, harmless
}

// The command of a new job, reading from a pipe; false when it could not be started.
bool StartCommand() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  char sh[] = "sh", dashC[] = "-c";
  char* argv[] = {sh, dashC, printer.command.data(), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (failed != 0) {
    close(pipeFds[1]);
    return false;
  }
  fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
  printer.fd = pipeFds[1];
  printer.commandPid = pid;
  return true;
}

void CollectLingering() {
  std::erase_if(printer.lingering, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Waits a moment, with the machine running, for the descriptor to take more bytes;
// false once it has taken none for the printer time-out (deadline 0: none set yet).
bool AwaitPrinter(uint64_t& deadline) {
  if (deadline == 0) deadline = NowMs() + kPrinterTimeoutMs;
  if (NowMs() >= deadline) return false;
  Pump(kPrinterPollMs);
  return true;
}

}  // namespace

void OpenPrinter() {
  ClosePrinter();
  AddPlatformCleanup(ClosePrinter);
  const std::string named = SetupValue("TELVARA_LPT1").value_or("");
  std::string_view target = named;
  if (target.empty()) {
    if (access(kDefaultPrinter, F_OK) == 0) {
      OpenDevice(kDefaultPrinter, false);  // the default device is never created
      return;
    }
    if (Installed(kDefaultCommand)) printer.command = kDefaultCommand;
    return;
  }
  if (target.front() == '|') {
    target.remove_prefix(1);
    if (target.find_first_not_of(' ') != std::string_view::npos) printer.command = target;
    return;
  }
  OpenDevice(named.c_str(), true);
}

// A job under way at the end is handed over as it stands: its command sees the end of
// its input and goes on by itself.
void ClosePrinter() {
  if (printer.fd >= 0) close(printer.fd);
  printer.fd = -1;
  printer.commandPid = -1;
  printer.command.clear();
  CollectLingering();
}

int PrinterWrite(uint8_t byte) {
  return PrinterWrite(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

int PrinterWrite(std::string_view bytes) {
  if (!printer.command.empty() && printer.commandPid < 0 && !StartCommand()) {
    return kDeviceWriteFault;
  }
  if (printer.fd < 0) return kDeviceWriteFault;
  uint64_t deadline = 0;
  while (!bytes.empty()) {
    const ssize_t n =
        RetryOnInterrupt([&] { return write(printer.fd, bytes.data(), bytes.size()); });
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      deadline = 0;
    } else if (n < 0 && errno == EAGAIN && AwaitPrinter(deadline)) {
      continue;
    } else {
      return kDeviceWriteFault;
    }
  }
  NoteProgramActive();  // the bytes went out: the key test after them is no idle pass
  return 0;
}

int EndPrintJob() {
  CollectLingering();
  if (printer.commandPid < 0) return 0;
  close(printer.fd);
  printer.fd = -1;
  const int pid = printer.commandPid;
  printer.commandPid = -1;
  const std::optional<int> exitCode = WaitForChild(pid, kJobEndWaitMs);
  if (!exitCode) {
    printer.lingering.push_back(pid);
    return 0;
  }
  return *exitCode == 0 ? 0 : kDeviceWriteFault;
}

}  // namespace platform
