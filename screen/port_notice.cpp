#include "screen/port_notice.h"

#include <string>

#include "platform/pc/wire.h"
#include "screen/message_window.h"

void ShowPortNotice(uint8_t port) {
  const std::string notice = platform::TakeWireNotice(port);
  if (!notice.empty()) ShowMessage(notice, 'y');
}
