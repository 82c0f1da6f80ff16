#include "screen/centred_box.h"

#include "config/settings.h"
#include "platform/pc/console.h"
#include "screen/primitives.h"

void OpenCentredBox() {
  platform::console.textAttr = colours.dialogColour;
  SaveRect(1, 5, 10, 75, 15);
  DrawFrame(5, 10, 75, 15);
  HideCursor();
  platform::ClrScr();
}

void OpenExitConfirmation() {
  OpenCentredBox();
  WriteAt(27, 12, colours.errorColour, " PLease confirm  Y or N : ");
}

void CloseCentredBox() {
  RestoreRect(1, 5, 10, 75, 15);
}
