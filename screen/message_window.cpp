// The message line: the text between star markers, centred on row 25 in the error
// colour by blanks on both sides, written cell by cell so that it reaches column 80
// without scrolling. It stays until something else is drawn there.
#include "screen/message_window.h"

#include "config/settings.h"
#include "core/text.h"
#include "link/alerts.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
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

// Each key test follows a key read or a 1 ms step, never another test, so the
// keyboard's idle wait adds nothing: the first test of the wait is the one that ended
// the discarding, and with ms 0 the discarding already was the final one.
void WaitKeyOrTimeout(uint16_t ms) {
  DropWaitingKeys();
  if (ms == 0) return;
  do {
    platform::Delay(1);
    --ms;
  } while (ms > 0 && !platform::KeyPressed());
  DropWaitingKeys();
}
