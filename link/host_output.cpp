// The three senders. They pace themselves: every byte costs charDelay twice (or
// lineDelay + charDelay after a CR), and nothing waits for the controller.
//
// The PK-232 treats SOH, DLE and ETB inside a frame body as framing unless DLE goes
// before them, so frame bodies are escaped here; a CR or a 04h travels as it is.
#include "link/host_output.h"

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

}  // namespace

void SendChar(uint8_t ch) {
  if (ch == LF) return;
  ComSendByte(ch);
  platform::Delay(ch == CR ? settings.lineDelay : settings.charDelay);
}

void SendString(std::string_view s) {
  for (char c : s) {
    SendChar(uint8_t(c));
    platform::Delay(settings.charDelay);
  }
}

void SendTypedChar(uint8_t ch) {
  SendString(std::string_view("\x01 ", 2));
  platform::Delay(settings.charDelay);
  if (NeedsEscape(ch)) {
    SendChar(DLE);
    platform::Delay(settings.charDelay);
  }
  SendChar(ch);
  platform::Delay(settings.charDelay);
  SendString(std::string_view("\x17", 1));
}

Text CommandFrame(std::string_view mnemonicAndArgument) {
  return Frame('O', mnemonicAndArgument);
}

Text DataFrame(std::string_view body) {
  return Frame(' ', body);
}
