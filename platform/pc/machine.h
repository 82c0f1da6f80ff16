// The machine's heartbeat. Hardware events reach the program only at platform calls:
// every call that may wait (Delay, the keyboard, the wait for a child) or touches a
// port runs Pump, which gathers input from the host (poll() on the tty and stdin) or,
// under the virtual clock of the tests, advances time to the next scheduled event, and
// then lets the interrupt controllers deliver what became pending. One thread, no locks.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Something the machine waits on: a host file descriptor, a due time, or both.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Descriptor to poll for input; -1 when there is none.
  virtual int PollFd() const { return -1; }
  // Milliseconds of machine time at which Service wants to run without input.
  virtual std::optional<uint64_t> DueMs() const { return std::nullopt; }
  // Called when the descriptor reported events (revents) or the due time was reached (0).
  virtual void Service(short revents) = 0;
  // The due time a short Delay keeps. A source whose late Service finds everything that
  // fell due meanwhile, as a late-coming interrupt finds what the line brought (the
  // line's pace), may put it later, or leave it to the Delay's end (nullopt).
  virtual std::optional<uint64_t> CatchUpDueMs() const { return DueMs(); }
  // Input is streaming in (a line's last look found bytes, or its pace still holds
  // some): more follows shortly.
  virtual bool Streaming() const { return false; }
};

void AddEventSource(EventSource* source);
void RemoveEventSource(EventSource* source);
// A source whose descriptor was closed or opened says so: a descriptor number can come
// back for a new device, and the machine must wait on the new one.
void EventSourceChanged();
// Some source's input is streaming in.
bool AnyStreaming();

// Milliseconds of machine time: monotonic host time, or the virtual clock.
uint64_t NowMs();
// The same clock in microseconds, for waits that must not come out shorter than asked.
uint64_t NowUs();

// Tests: time stands still until the program waits; a wait jumps to its end or to the
// next due event. startMs is where the clock begins.
void UseVirtualClock(uint64_t startMs = 0);
void UseHostClock();
bool VirtualClockInUse();

// Gathers pending input and delivers interrupts, waiting up to maxWaitMs for something
// to happen (0: do not wait; -1: until something happens).
void Pump(int maxWaitMs);
// The wait of a polling loop's idle passes, or for the next byte: as Pump, but the hook
// below is not forced, so the terminal keeps its own pace while text streams in.
void PumpIdle(int maxWaitMs);
// The wait of a short Delay: as Pump, but the due time of a source that catches up does
// not end it; what fell due meanwhile is serviced at its end, before the program looks.
void PumpCatchingUp(int maxWaitMs);

// A hook run before the machine blocks for longer than an instant: the terminal
// renderer flushes there. force is true when the wait may be long (a key, a delay of
// 50 ms or more) and the program is not merely polling.
using BeforeWaitHook = void (*)(bool force);
void SetBeforeWaitHook(BeforeWaitHook hook);

// A hook run before and after each wait: the host ends the program there for a signal
// that arrived (host/signals.h), from ordinary code.
using SignalCheck = void (*)();
void SetSignalCheck(SignalCheck check);

}  // namespace platform
