// A device that comes back may face a controller that restarted (power cut with the
// adapter) or one that kept its host mode: a status poll tells them apart, and only a
// controller that does not answer it within a second is woken as at start. The same
// holds for a port the installation screen had closed.
#include "link/line_watch.h"

#include <cstdint>
#include <optional>

#include "link/controller_startup.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/port_notice.h"
#include "serial/com_port.h"

namespace {

constexpr uint64_t kSilenceMs = 10000;  // unanswered polls this long are said
// Polls skipped because received bytes wait (traffic, noise) are no silence.
constexpr uint64_t kPollingGapMs = 2000;
constexpr uint64_t kAnswerWaitMs = 1000;  // for the poll after the device is back
constexpr unsigned kAnswerStepMs = 10;

struct LineWatch {
  bool deviceGone = false;
  bool silenceSaid = false;
  std::optional<uint64_t> unansweredSinceMs;  // the first poll since the last answer
  uint64_t lastPollMs = 0;
  uint32_t frames = 0;
};
LineWatch watch;

Text PortName() {
  return "COM" + NumberText(comPort.portNo);
}

bool AnswerWithin(uint64_t ms) {
  const uint32_t before = watch.frames;
  for (uint64_t waited = 0; waited < ms && watch.frames == before; waited += kAnswerStepMs) {
    if (RxDataWaiting()) {
      ReadHostFrames();
    } else {
      platform::Delay(kAnswerStepMs);
    }
  }
  return watch.frames != before;
}

void DeviceBack() {
  watch.deviceGone = false;
  ShowMessage(PortName() + ": the device is back", 'n');
  // Out of host mode (dumb terminal, maildrop check) the controller takes no frames, and
  // whatever state it came back in, the operator talks to it directly.
  if (hostModeState.hostMode) WakeSilentController();
}

}  // namespace

void WakeSilentController() {
  watch.unansweredSinceMs.reset();
  SendString(CommandFrame("OP"));
  if (AnswerWithin(kAnswerWaitMs)) return;
  BringControllerUp(true, SendCommandLines);
  PactorStandby();
}

bool WatchLine() {
  if (!ComPresent(comPort.portNo)) {
    if (!watch.deviceGone) {
      watch.deviceGone = true;
      ShowMessage(PortName() + ": the device is gone, waiting for it to come back", 'y');
    }
    // Why it cannot be had meanwhile (a name that now stands for a terminal in use), once.
    ShowPortNotice(comPort.portNo);
    return false;
  }
  if (watch.deviceGone) DeviceBack();
  ShowLostBytes();
  if (watch.silenceSaid && !watch.unansweredSinceMs) {
    watch.silenceSaid = false;
    ShowMessage("PK-232 answers again", 'n');
  } else if (!watch.silenceSaid && watch.unansweredSinceMs &&
             platform::NowMs() - *watch.unansweredSinceMs >= kSilenceMs &&
             platform::NowMs() - watch.lastPollMs < kPollingGapMs) {
    watch.silenceSaid = true;
    ShowMessage("NO RESPONSE from PK-232 ", 'y');
  }
  return true;
}

void NotePollSent() {
  watch.lastPollMs = platform::NowMs();
  if (!watch.unansweredSinceMs) watch.unansweredSinceMs = watch.lastPollMs;
}

void NoteWholeFrame() {
  watch.unansweredSinceMs.reset();
  watch.frames++;
}

void ResetLineWatch() {
  watch = LineWatch{};
}
