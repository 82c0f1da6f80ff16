// The colour editor of the installation screen: the sixteen PC colour numbers, the nine
// editable colours as sample bars with their background and foreground numbers, and a
// new background and foreground for the field chosen by its letter.
#pragma once

#include "base/text.h"

// The whole editor; returns when Q is chosen.
void ColourEditor();
void DrawColourList();
// One hexadecimal digit as its decimal value: "0".."9" stay, "A".."F" give "10".."15".
Text HexDigitNumber(char digit);
