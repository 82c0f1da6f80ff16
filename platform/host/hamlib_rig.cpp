// Hamlib's calls block, and a rig that does not answer (switched off, a wrong cable, a
// rigctld that hangs) holds them for seconds: its serial backends wait up to 4 s to
// open, whatever their timeout. So each read runs on a thread of its own, and the
// machine runs on meanwhile (the serial line, the screen, the signals) for at most
// kTimeLimitMs; a read still waiting then counts as no answer, and the rig is not asked
// again until it has ended. The thread shares nothing with the program but the answer,
// written before the flag that says it is there; it takes no signal. Each exchange also
// waits at most kTimeoutMs and is never repeated, so that rigctld's model gives up
// within the limit. A rig that failed is closed and opened afresh at the next read, so
// one switched on later is found. Hamlib's own reports go nowhere: they would be written
// into the screen.
#include "platform/host/hamlib_rig.h"

#include <hamlib/rig.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/host/sys_call.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_setup.h"
#include "platform/pc/rig.h"

namespace platform {
namespace {

inline constexpr uint64_t kTimeLimitMs = 1000;
inline constexpr const char* kTimeoutMs = "400";
inline constexpr const char* kRetries = "0";

void SetConf(RIG* rig, const char* name, const char* value) {
  rig_set_conf(rig, rig_token_lookup(rig, name), value);
}

class HamlibRig : public RigControl, public EventSource {
 public:
  explicit HamlibRig(RIG* rig) : rig_(rig), doneFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

  std::optional<uint64_t> Frequency() override {
    if (reading_.load(std::memory_order_acquire) || doneFd_ < 0) return std::nullopt;
    reading_.store(true, std::memory_order_release);
    if (!StartRead()) {
      reading_.store(false, std::memory_order_release);
      return std::nullopt;
    }
    AddEventSource(this);
    const uint64_t deadline = NowMs() + kTimeLimitMs;
    while (reading_.load(std::memory_order_acquire) && NowMs() < deadline) {
      Pump(int(deadline - NowMs()));
    }
    RemoveEventSource(this);
    if (reading_.load(std::memory_order_acquire)) return std::nullopt;
    return answer_;
  }

  // A read still under way keeps the rig: the process is ending, or the rig is replaced.
  void Close() override {
    if (reading_.load(std::memory_order_acquire)) return;
    if (open_) rig_close(rig_);
    rig_cleanup(rig_);
    if (doneFd_ >= 0) close(doneFd_);
    delete this;
  }

  int PollFd() const override { return doneFd_; }
  void Service(short) override {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n =
        RetryOnInterrupt([&] { return read(doneFd_, &count, sizeof count); });
  }

 private:
  bool StartRead() {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
      std::thread([this] { Read(); }).detach();
    } catch (const std::system_error&) {
      started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
  }

  // On the read's thread.
  void Read() {
    if (!open_) open_ = rig_open(rig_) == RIG_OK;
    freq_t hz = 0;
    answer_.reset();
    if (open_ && rig_get_freq(rig_, RIG_VFO_CURR, &hz) == RIG_OK && hz > 0) {
      answer_ = uint64_t(std::llround(hz));
    } else if (open_) {
      rig_close(rig_);
      open_ = false;
    }
    reading_.store(false, std::memory_order_release);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n =
        RetryOnInterrupt([&] { return write(doneFd_, &one, sizeof one); });
  }

  RIG* rig_;
  int doneFd_;
  bool open_ = false;  // touched only by the read's thread while it runs
  std::optional<uint64_t> answer_;
  std::atomic<bool> reading_{false};
};

}  // namespace

void OpenRig() {
  const std::optional<std::string> value = SetupValue("TELVARA_RIG");
  if (!value || value->empty()) {
    ConnectRig(nullptr);
    return;
  }
  rig_set_debug(RIG_DEBUG_NONE);
  const std::optional<RigName> name = ParseRigName(*value);
  RIG* rig = name ? rig_init(rig_model_t(name->model)) : nullptr;
  if (!rig) {
    std::fprintf(stderr,
                 "telvara: TELVARA_RIG=%s is not MODEL:DEVICE with a model of Hamlib's list; "
                 "no frequency is logged\n",
                 value->c_str());
    ConnectRig(nullptr);
    return;
  }
  SetConf(rig, "rig_pathname", name->device.c_str());
  SetConf(rig, "timeout", kTimeoutMs);
  SetConf(rig, "retry", kRetries);
  ConnectRig(new HamlibRig(rig));
}

}  // namespace platform
