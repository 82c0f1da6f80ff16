#include "screen/port_notice.h"

#include <string>
#include <utility>

#include "platform/pc/wire.h"
#include "screen/message_window.h"
#include "serial/com_port.h"

namespace {

struct Loss {
  uint32_t received = 0;
  uint32_t notSent = 0;   // CTS held low past its wait
  uint32_t notTaken = 0;  // the device took nothing
  bool Any() const { return received + notSent + notTaken > 0; }
};
Loss loss;

void Say(uint32_t count, const std::string& what) {
  if (count == 0) return;
  ShowMessage("COM" + std::to_string(comPort.portNo) + ": " + std::to_string(count) + what, 'y');
}

}  // namespace

void ShowPortNotice(uint8_t port) {
  const std::string notice = platform::TakeWireNotice(port);
  if (!notice.empty()) ShowMessage(notice, 'y');
}

void ShowLostBytes() {
  const platform::LostBytes line = platform::TakeLostBytes(comPort.portNo);
  const Loss now{std::exchange(comPort.rxLost, 0) + line.received,
                 std::exchange(comPort.txLost, 0), line.sent};
  if (now.Any()) {
    loss.received += now.received;
    loss.notSent += now.notSent;
    loss.notTaken += now.notTaken;
    return;
  }
  if (!loss.Any()) return;
  const Loss said = std::exchange(loss, Loss{});
  Say(said.received, " received bytes lost");
  Say(said.notSent, " bytes not sent: CTS held low (--flow none?)");
  Say(said.notTaken, " bytes not taken by the device");
}
