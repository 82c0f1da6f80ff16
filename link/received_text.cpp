#include "link/received_text.h"

#include "base/hook_list.h"

namespace {

HookList<uint8_t> sinks;

}  // namespace

void JoinReceivedText(void (*sink)(uint8_t)) {
  sinks.Join(sink);
}

void PassOnReceivedChar(uint8_t ch) {
  sinks.Call(ch);
}
