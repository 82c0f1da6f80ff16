// Pump: one place where the outside world (host descriptors, or the virtual clock's
// schedule) meets the machine, followed by interrupt delivery.
#include "platform/pc/machine.h"

#include <poll.h>
#include <sys/epoll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/pc/interrupts.h"

namespace platform {
namespace {

std::vector<EventSource*> sources;
bool virtualClock = false;
uint64_t virtualNow = 0;
BeforeWaitHook beforeWait = nullptr;
SignalCheck signalCheck = nullptr;
// A wait this long, or for a key, has the terminal flushed first; shorter ones leave it
// to the renderer's own pace.
inline constexpr int kLongWaitMs = 50;

uint64_t HostNowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

uint64_t HostNowMs() {
  return HostNowUs() / 1000;
}

// What a wait ends for: every due time, or all but those of the sources that catch up,
// which are serviced once it is over.
enum class Dues { kAll, kCatchUpLater };

std::optional<uint64_t> EarliestDue(const std::vector<EventSource*>& list, Dues dues) {
  std::optional<uint64_t> earliest;
  for (EventSource* s : list) {
    std::optional<uint64_t> due = dues == Dues::kCatchUpLater ? s->CatchUpDueMs() : s->DueMs();
    if (due && (!earliest || *due < *earliest)) earliest = due;
  }
  return earliest;
}

void ServiceDue(const std::vector<EventSource*>& list, uint64_t now) {
  for (EventSource* s : list) {
    std::optional<uint64_t> due = s->DueMs();
    if (due && *due <= now) s->Service(0);
  }
}

void PumpVirtual(int maxWaitMs, const std::vector<EventSource*>& list, Dues dues) {
  const uint64_t target =
      maxWaitMs < 0 ? std::numeric_limits<uint64_t>::max() : virtualNow + uint64_t(maxWaitMs);
  std::optional<uint64_t> due = EarliestDue(list, dues);
  if (due && *due <= target) {
    virtualNow = std::max(virtualNow, *due);
  } else if (maxWaitMs < 0) {
    throw std::logic_error("virtual clock: the program waits for input that never comes");
  } else {
    virtualNow = target;
  }
  ServiceDue(list, virtualNow);
}

// A look at the host that may not wait is made at most once a millisecond: port I/O
// and zero-length delays come in bursts, and bytes cannot arrive faster than that at
// the line speeds in use. A wait that ended has looked at its end: the kernel said then
// what was ready.
uint64_t lastLookMs = 0;

bool LookedThisMs() {
  return HostNowMs() == lastLookMs;
}

// The descriptors the machine waits on, kept in one epoll set and brought in line with
// the sources before each wait (a tty's descriptor changes when its device comes back).
// A watch stays armed while its source wants it, so a stream that wakes the machine once
// a chunk costs no call to watch again; one its source gives up (a tty while its line's
// pace holds bytes) leaves the set, as a level-triggered watch that nobody reads would
// report at every wait.
struct Watch {
  int fd;
  EventSource* source;
};
struct WaitSet {
  int epollFd = -1;
  std::vector<Watch> registered;
  std::vector<Watch> wanted;
  bool stale = true;  // a descriptor was closed or opened since the last sync
};
WaitSet waitSet;

const Watch* Find(const std::vector<Watch>& set, int fd) {
  for (const Watch& w : set) {
    if (w.fd == fd) return &w;
  }
  return nullptr;
}

void Arm(int op, const Watch& w) {
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.ptr = w.source;
  epoll_ctl(waitSet.epollFd, op, w.fd, &e);
}

// Only what changed is told to the kernel; after a descriptor closed or opened, all is.
void SyncWaitSet(const std::vector<EventSource*>& list) {
  if (waitSet.epollFd < 0) waitSet.epollFd = epoll_create1(EPOLL_CLOEXEC);
  std::vector<Watch>& wanted = waitSet.wanted;
  wanted.clear();
  for (EventSource* s : list) {
    if (s->PollFd() >= 0) wanted.push_back({s->PollFd(), s});
  }
  const bool all = std::exchange(waitSet.stale, false);
  for (const Watch& old : waitSet.registered) {
    const Watch* want = all ? nullptr : Find(wanted, old.fd);
    if (!want) {
      epoll_ctl(waitSet.epollFd, EPOLL_CTL_DEL, old.fd, nullptr);  // a closed fd is gone
    } else if (want->source != old.source) {
      Arm(EPOLL_CTL_MOD, *want);
    }
  }
  for (const Watch& w : wanted) {
    if (all || !Find(waitSet.registered, w.fd)) Arm(EPOLL_CTL_ADD, w);
  }
  waitSet.registered.swap(wanted);
}

short PollEvents(uint32_t events) {
  return short((events & EPOLLIN ? POLLIN : 0) | (events & EPOLLHUP ? POLLHUP : 0) |
               (events & EPOLLERR ? POLLERR : 0));
}

int WaitTimeout(int maxWaitMs, const std::vector<EventSource*>& list, Dues dues) {
  std::optional<uint64_t> due = EarliestDue(list, dues);
  if (!due) return maxWaitMs;
  const uint64_t now = HostNowMs();
  const int untilDue = *due <= now ? 0 : int(std::min<uint64_t>(*due - now, 1u << 30));
  return maxWaitMs < 0 ? untilDue : std::min(maxWaitMs, untilDue);
}

void WaitOnDescriptors(int timeout) {
  std::array<epoll_event, 16> ready;
  const int n = epoll_wait(waitSet.epollFd, ready.data(), int(ready.size()), timeout);
  if (n >= 0 && n < int(ready.size())) lastLookMs = HostNowMs();  // a full batch may leave more
  for (int i = 0; i < n; ++i) {
    auto* source = static_cast<EventSource*>(ready[size_t(i)].data.ptr);
    // An earlier source may have removed this one while it was serviced.
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) continue;
    source->Service(PollEvents(ready[size_t(i)].events));
  }
}

// A wait that comes out at no time (something is due already) asks the kernel only if
// this millisecond has not been looked at.
void PumpHost(int maxWaitMs, const std::vector<EventSource*>& list, Dues dues) {
  SyncWaitSet(list);
  const int timeout = WaitTimeout(maxWaitMs, list, dues);
  if (timeout != 0 || maxWaitMs == 0 || !LookedThisMs()) WaitOnDescriptors(timeout);
  ServiceDue(list, HostNowMs());
}

// A source may add or remove sources while it is serviced: work on a copy, which each
// level of a nested pump keeps for itself.
void PumpSources(int maxWaitMs, Dues dues) {
  static std::deque<std::vector<EventSource*>> copies;  // references stay valid
  static size_t depth = 0;
  if (copies.size() <= depth) copies.emplace_back();
  std::vector<EventSource*>& list = copies[depth];
  list = sources;
  ++depth;
  struct Leave {
    ~Leave() { --depth; }
  } leave;
  if (virtualClock) {
    PumpVirtual(maxWaitMs, list, dues);
  } else {
    PumpHost(maxWaitMs, list, dues);
  }
}

// Port I/O in a burst asks the host at most once a millisecond; in between it only
// delivers the interrupts that are pending, and the sources are not copied.
void PumpWith(int maxWaitMs, bool forceFlush, Dues dues) {
  if (signalCheck) signalCheck();
  if (maxWaitMs != 0 && beforeWait) beforeWait(forceFlush);
  if (virtualClock || maxWaitMs != 0 || !LookedThisMs()) PumpSources(maxWaitMs, dues);
  if (signalCheck) signalCheck();
  DeliverInterrupts();
}

}  // namespace

void AddEventSource(EventSource* source) {
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
    sources.push_back(source);
  }
}

void RemoveEventSource(EventSource* source) {
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void EventSourceChanged() {
  waitSet.stale = true;
}

bool AnyStreaming() {
  return std::any_of(sources.begin(), sources.end(),
                     [](const EventSource* s) { return s->Streaming(); });
}

uint64_t NowMs() {
  return virtualClock ? virtualNow : HostNowMs();
}

uint64_t NowUs() {
  return virtualClock ? virtualNow * 1000 : HostNowUs();
}

void UseVirtualClock(uint64_t startMs) {
  virtualClock = true;
  virtualNow = startMs;
}

void UseHostClock() {
  virtualClock = false;
}

bool VirtualClockInUse() {
  return virtualClock;
}

void SetBeforeWaitHook(BeforeWaitHook hook) {
  beforeWait = hook;
}

void SetSignalCheck(SignalCheck check) {
  signalCheck = check;
}

void Pump(int maxWaitMs) {
  PumpWith(maxWaitMs, maxWaitMs < 0 || maxWaitMs >= kLongWaitMs, Dues::kAll);
}

void PumpIdle(int maxWaitMs) {
  PumpWith(maxWaitMs, false, Dues::kAll);
}

void PumpCatchingUp(int maxWaitMs) {
  PumpWith(maxWaitMs, maxWaitMs >= kLongWaitMs, Dues::kCatchUpLater);
}

}  // namespace platform
