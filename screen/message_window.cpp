// The message line: the text between star markers, centred on row 25 in the error
// colour by blanks on both sides, written cell by cell so that it reaches column 80
// without scrolling. It stays until something else is drawn there.
#include "screen/message_window.h"

#include "base/text.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/primitives.h"

namespace {

inline constexpr uint8_t kMessageRow = 25;
inline constexpr std::size_t kCentredLength = 70;
inline constexpr uint8_t kToneMs = 50;

void DropWaitingKeys() {
  while (platform::KeyPressed()) platform::ReadKey();
}

void PlayMessageTones() {
  PlayTone(kToneMs, settings.alertFrequency);
  PlayTone(kToneMs, settings.alertFrequency / 2);
  PlayTone(kToneMs, settings.alertFrequency);
}

}  // namespace

void ShowMessage(std::string_view text, char sound) {
  const uint8_t column = CursorColumn(), row = CursorRow();
  platform::Window(2, screen.screenTop, 79, screen.screenRows);
  platform::console.textAttr = colours.errorColour;
  PlaceCursor(1, kMessageRow);
  const Text message(text);
  const std::size_t pad =
      message.size() <= kCentredLength ? (kCentredLength - message.size()) / 2 : 0;
  Text line = "****  " + message + "  ****";
  for (std::size_t i = 0; i < pad; ++i) line = ' ' + line + ' ';
  WriteInPlace(line);
  PlaceCursor(column, row);
  if (settings.alertKind != 'n' && sound != 'n') PlayMessageTones();
  WaitKeyOrTimeout(settings.errorDisplayTime);
}

// The display time is one halt to its end, which a key cuts short (a received byte or
// another event only wakes it to halt again): a message costs no wakeup a millisecond.
// Each key test follows a halt, never another test, so the keyboard's idle wait adds
// nothing; with ms 0 the discarding already was the final test.
void WaitKeyOrTimeout(uint16_t ms) {
  DropWaitingKeys();
  if (ms == 0) return;
  const uint64_t end = platform::NowMs() + ms;
  uint64_t now = platform::NowMs();
  do {
    platform::Halt(unsigned(end - now));
  } while ((now = platform::NowMs()) < end && !platform::KeyPressed());
  DropWaitingKeys();
}
