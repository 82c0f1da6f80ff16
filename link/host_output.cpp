// The senders pace themselves: every byte costs charDelay twice (or
// lineDelay + charDelay after a CR), and nothing waits for the controller.
//
// The PK-232 treats SOH, DLE and ETB inside a frame body as framing unless DLE goes
// before them, so frame bodies are escaped here; a CR or a 04h travels as it is.
#include "link/host_output.h"

#include <utility>

#include "base/ascii.h"
#include "config/settings.h"
#include "platform/pc/timer.h"
#include "serial/com_port.h"

namespace {

bool NeedsEscape(uint8_t ch) {
  return ch == SOH || ch == DLE || ch == ETB;
}

// A body too long for a 255-byte text is cut so that the frame keeps its ETB.
Text Frame(char control, std::string_view body) {
  Text frame;
  frame += char(SOH);
  frame += control;
  for (char c : body) {
    const size_t room = Text::capacity - 1 - frame.size();
    const size_t need = NeedsEscape(uint8_t(c)) ? 2 : 1;
    if (need > room) break;
    if (need == 2) frame += char(DLE);
    frame += c;
  }
  frame += char(ETB);
  return frame;
}

// The pauses of one call. Pauses that follow each other with no byte between them are
// one wait of their sum, paid before the next byte and at the call's end: the bytes
// leave at the same times, and the machine wakes once a byte instead of once a pause.
class Pacer {
 public:
  void Pause(unsigned ms) { owedMs_ += ms; }
  void Send(uint8_t ch) {
    Pay();
    ComSendByte(ch);
  }
  void Pay() {
    if (owedMs_ > 0) platform::Delay(std::exchange(owedMs_, 0));
  }

 private:
  unsigned owedMs_ = 0;
};

void PaceChar(Pacer& pacer, uint8_t ch) {
  if (ch == LF) return;
  pacer.Send(ch);
  pacer.Pause(ch == CR ? settings.lineDelay : settings.charDelay);
}

void PaceString(Pacer& pacer, std::string_view s) {
  for (char c : s) {
    PaceChar(pacer, uint8_t(c));
    pacer.Pause(settings.charDelay);
  }
}

}  // namespace

void SendChar(uint8_t ch) {
  Pacer pacer;
  PaceChar(pacer, ch);
  pacer.Pay();
}

void SendString(std::string_view s, unsigned thenWaitMs) {
  Pacer pacer;
  PaceString(pacer, s);
  pacer.Pause(thenWaitMs);
  pacer.Pay();
}

void SendDataHead() {
  Pacer pacer;
  PaceString(pacer, std::string_view("\x01 ", 2));
  pacer.Pause(settings.charDelay);
  pacer.Pay();
}

void SendDataByte(uint8_t ch) {
  Pacer pacer;
  if (NeedsEscape(ch)) {
    PaceChar(pacer, DLE);
    pacer.Pause(settings.charDelay);
  }
  PaceChar(pacer, ch);
  pacer.Pause(settings.charDelay);
  pacer.Pay();
}

void SendDataEnd() {
  SendString(std::string_view("\x17", 1));
}

Text CommandFrame(std::string_view mnemonicAndArgument) {
  return Frame('O', mnemonicAndArgument);
}

Text DataFrame(std::string_view body) {
  return Frame(' ', body);
}
