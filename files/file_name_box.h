// The framed prompt on rows 10 to 14 in which the file commands ask for a file name.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

struct FileNameBoxState {
  Text fileName;  // the name typed, upper case; empty when none was given
  // Where the cursor stood before the box, for the command to put it back.
  uint8_t cursorColumn = 1, cursorRow = 1;
};
extern FileNameBoxState fileNameBox;
void ResetFileNameBox();

// Shows the box and reads a name into fileName. With no name the box is gone again and
// the cursor back; with a name the box stays for the command to close.
void FileNameBox(std::string_view prompt, std::string_view marker);
// Restores the screen under the box and puts the cursor back where it was before it.
void CloseFileNameBox();
