// pk232sim: the stand-in PK-232 on a pseudo-terminal. One thread, one ppoll() over the
// pty, the control FIFO and the controller's next due time; the signals that end it are
// blocked except inside ppoll, so an end request is never lost between two waits.
// Its output never blocks and is never dropped: what the program has not read waits in
// a queue, and the transcript says how long it waited. While the controller's transmit
// buffer is full, the line is not read: the computer is held off, as with CTS.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include "build_version.h"
#include "sim/control_fifo.h"
#include "sim/controller.h"
#include "sim/options.h"
#include "sim/pty_link.h"
#include "sim/transcript.h"

namespace {

using namespace pk232sim;

inline constexpr long kHangupRetryMs = 100;
inline constexpr int64_t kWaitWorthSayingMs = 100;
volatile sig_atomic_t endRequested = 0;

void RequestEnd(int) {
  endRequested = 1;
}

// The returned mask is the one from before blocking; ppoll swaps it in while it waits, which is
// the moment a held signal gets through. SIGPIPE is ignored so that a failed write comes back as
// an error instead of ending the process.
sigset_t BlockEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = RequestEnd;
  sigemptyset(&sa.sa_mask);
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(sig, &sa, nullptr);
    sigaddset(&block, sig);
  }
  signal(SIGPIPE, SIG_IGN);
  sigprocmask(SIG_BLOCK, &block, &old);
  return old;
}

// Local time of day as the controller clock starts with it.
int64_t LocalClockSeconds() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // Adding the offset lets plain division by days and hours give local time: 12:00 UTC with an
  // offset of 7200 s counts as 14:00.
  return static_cast<int64_t>(now) + local.tm_gmtoff;
}

// Bytes for the line that did not fit yet, with the time they were due.
struct Pending {
  int64_t since;
  std::string bytes;
};

struct Sim {
  PtyLink link;
  ControlFifo fifo;
  std::deque<Pending> pending;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  }
};

void WritePending(Sim& sim, Transcript& transcript, int64_t now) {
  while (!sim.pending.empty()) {
    Pending& front = sim.pending.front();
    const ssize_t n = WriteMaster(sim.link, front.bytes);
    if (n <= 0) break;
    front.bytes.erase(0, static_cast<size_t>(n));
    if (!front.bytes.empty()) continue;
    if (now - front.since >= kWaitWorthSayingMs) {
      transcript.Event(now, "line: bytes waited " + std::to_string(now - front.since) +
                                " ms for the program to read them");
    }
    sim.pending.pop_front();
  }
}

// Reads no more than the controller takes now; the rest stays in the pty.
void ReadLine(Sim& sim, Controller& controller) {
  char buffer[4096];
  for (size_t room; (room = std::min(controller.InputRoom(), sizeof buffer)) > 0;) {
    const ssize_t n = ReadMaster(sim.link, buffer, room);
    if (n <= 0) return;
    controller.Receive(sim.Now(), std::string_view(buffer, static_cast<size_t>(n)));
  }
}

int TimeoutMs(const Controller& controller, int64_t now) {
  const int64_t due = controller.NextDue();
  if (due == kNever) return -1;
  // An overdue time becomes 0, and a distant one is capped at a minute so it fits an int; waking
  // early just costs one more round. Due 1500 at now 1200 waits 300 ms.
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(due - now, 0), 60000));
}

void Run(Sim& sim, Controller& controller, Transcript& transcript, const sigset_t& waitMask) {
  while (!endRequested) {
    const int64_t now = sim.Now();
    if (std::string out = controller.Take(now); !out.empty()) {
      sim.pending.push_back({now, std::move(out)});
    }
    WritePending(sim, transcript, now);
    const short in = controller.InputRoom() > 0 ? POLLIN : 0;
    pollfd fds[2] = {{sim.link.master, in, 0}, {sim.fifo.reader, POLLIN, 0}};
    if (!sim.pending.empty()) fds[0].events |= POLLOUT;
    const int timeout = TimeoutMs(controller, now);
    timespec ts{timeout / 1000, (timeout % 1000) * 1000000L};
    const int ready =
        ppoll(fds, sim.fifo.reader >= 0 ? 2 : 1, timeout < 0 ? nullptr : &ts, &waitMask);
    if (ready < 0) continue;  // EINTR: an end request, or nothing
    if (fds[0].revents & POLLIN) {
      ReadLine(sim, controller);
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      timespec pause{0, kHangupRetryMs * 1000000L};  // the line is down: wait, don't spin
      ppoll(nullptr, 0, &pause, &waitMask);
    }
    if (fds[1].revents & POLLIN) {
      for (const std::string& line : ReadControlLines(sim.fifo)) {
        controller.Control(sim.Now(), line);
      }
    }
  }
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "pk232sim: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "pk232sim: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs("pk232sim " TELVARA_VERSION " (build " TELVARA_BUILD ")\n", stdout);
    return 0;
  }
  std::FILE* log = nullptr;
  if (!options.transcriptPath.empty()) {
    log = std::fopen(options.transcriptPath.c_str(), "w");
    if (log == nullptr) return Fail(options.transcriptPath + ": " + std::strerror(errno));
  }
  Transcript transcript(log);
  options.config.clockSeconds = LocalClockSeconds();
  Controller controller(options.config, transcript);
  // Done before anything is opened, so an unknown name ends the program with no FIFO or symlink
  // left behind.
  for (const std::string& fault : options.faults) {
    if (!controller.Control(0, fault)) return Fail("unknown fault: " + fault);
  }
  // From here on an end signal stays pending until Run waits, so one that arrives during setup
  // still leads through the closing steps.
  const sigset_t waitMask = BlockEndSignals();
  Sim sim;
  // The symlink comes last: once it is there, everything else is ready.
  bool ok = options.controlPath.empty() || OpenControlFifo(sim.fifo, options.controlPath, error);
  // Each step runs only if the one before succeeded, which also keeps the first error text for
  // Fail.
  if (ok) ok = OpenPtyLink(sim.link, error);
  if (ok && !options.linkPath.empty()) ok = MakeSymlink(sim.link, options.linkPath, error);
  if (ok) {
    if (options.linkPath.empty()) std::printf("%s\n", sim.link.slavePath.c_str());
    // Into a pipe stdout is buffered, and a script waiting for the path would not see it without
    // the flush.
    std::fflush(stdout);
    transcript.Event(0, "line " + sim.link.slavePath);
    Run(sim, controller, transcript, waitMask);
    transcript.Event(sim.Now(), "end");
  }
  // Reached after a failed setup too, so the close calls must cope with a half-opened state.
  CloseControlFifo(sim.fifo);
  ClosePtyLink(sim.link);
  if (log != nullptr) std::fclose(log);
  return ok ? 0 : Fail(error);
}
