// Pump: one place where the outside world (host descriptors, or the virtual clock's
// schedule) meets the machine, followed by interrupt delivery.
#include "platform/machine.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/exit.h"
#include "platform/interrupts.h"

namespace platform {
namespace {

std::vector<EventSource*> sources;
bool virtualClock = false;
uint64_t virtualNow = 0;
BeforeWaitHook beforeWait = nullptr;

uint64_t HostNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

std::optional<uint64_t> EarliestDue(const std::vector<EventSource*>& list) {
  std::optional<uint64_t> earliest;
  for (EventSource* s : list) {
    std::optional<uint64_t> due = s->DueMs();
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

void PumpVirtual(int maxWaitMs, const std::vector<EventSource*>& list) {
  const uint64_t target =
      maxWaitMs < 0 ? std::numeric_limits<uint64_t>::max() : virtualNow + uint64_t(maxWaitMs);
  std::optional<uint64_t> due = EarliestDue(list);
  if (due && *due <= target) {
    virtualNow = std::max(virtualNow, *due);
    ServiceDue(list, virtualNow);
  } else if (maxWaitMs < 0) {
    throw std::logic_error("virtual clock: the program waits for input that never comes");
  } else {
    virtualNow = target;
  }
}

// A look at the host that may not wait is made at most once a millisecond: port I/O
// and zero-length delays come in bursts, and bytes cannot arrive faster than that at
// the line speeds in use.
bool HostLookDue(int maxWaitMs) {
  static uint64_t lastLookMs = 0;
  const uint64_t now = HostNowMs();
  if (maxWaitMs == 0 && now == lastLookMs) return false;
  lastLookMs = now;
  return true;
}

void PumpHost(int maxWaitMs, const std::vector<EventSource*>& list) {
  std::vector<pollfd> fds;
  std::vector<EventSource*> owners;
  fds.reserve(list.size());
  owners.reserve(list.size());
  for (EventSource* s : list) {
    if (s->PollFd() < 0) continue;
    fds.push_back(pollfd{s->PollFd(), POLLIN, 0});
    owners.push_back(s);
  }
  int timeout = maxWaitMs;
  if (std::optional<uint64_t> due = EarliestDue(list)) {
    const uint64_t now = HostNowMs();
    const int untilDue = *due <= now ? 0 : int(std::min<uint64_t>(*due - now, 1u << 30));
    timeout = timeout < 0 ? untilDue : std::min(timeout, untilDue);
  }
  const int n = poll(fds.data(), fds.size(), timeout);
  if (n > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents) owners[i]->Service(fds[i].revents);
    }
  }
  ServiceDue(list, HostNowMs());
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

uint64_t NowMs() {
  return virtualClock ? virtualNow : HostNowMs();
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

void Pump(int maxWaitMs) {
  CheckSignals();
  if (maxWaitMs != 0 && beforeWait) beforeWait(maxWaitMs < 0 || maxWaitMs >= 5);
  // A source may add or remove sources while it is serviced: work on a copy.
  const std::vector<EventSource*> list = sources;
  if (virtualClock) {
    PumpVirtual(maxWaitMs, list);
  } else if (HostLookDue(maxWaitMs)) {
    PumpHost(maxWaitMs, list);
  }
  CheckSignals();
  DeliverInterrupts();
}

}  // namespace platform
