// The box saves the rows it covers into slot 2 and gives them back when it closes; the
// name is read on its last inside row, after the marker, by the line editor.
#include "files/file_name_box.h"

#include "config/settings.h"
#include "platform/pc/console.h"
#include "screen/primitives.h"

FileNameBoxState fileNameBox;

void ResetFileNameBox() {
  fileNameBox = FileNameBoxState{};
}

namespace {

inline constexpr uint8_t kSlot = 2;
inline constexpr uint8_t kLeft = 1, kTop = 10, kRight = 80, kBottom = 14;
inline constexpr uint8_t kInputRow = 13;

}  // namespace

void FileNameBox(std::string_view prompt, std::string_view marker) {
  fileNameBox.cursorColumn = CursorColumn();
  fileNameBox.cursorRow = CursorRow();
  platform::console.textAttr = colours.inputColour;
  SaveRect(kSlot, kLeft, kTop, kRight, kBottom);
  DrawFrame(kLeft, kTop, kRight, kBottom);
  platform::ConsoleWrite(prompt);
  platform::Window(kLeft + 1, kInputRow, kRight - 1, kInputRow);
  platform::ConsoleWrite(marker);
  ReadLine(fileNameBox.fileName);
  if (!fileNameBox.fileName.empty()) return;
  platform::console.textAttr = colours.receiveColour;
  CloseFileNameBox();
}

void CloseFileNameBox() {
  RestoreRect(kSlot, kLeft, kTop, kRight, kBottom);
  PlaceCursor(fileNameBox.cursorColumn, fileNameBox.cursorRow);
}
