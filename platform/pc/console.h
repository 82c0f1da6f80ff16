// The text console: a current attribute, an output window, and console output at the
// cursor with the PC console's rules. The BIOS cursor is the console's cursor.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct ConsoleState {
  uint8_t textAttr = 0x07;
  uint8_t lastMode = 3;        // text mode in force
  bool directVideo = true;     // write video memory directly, else through the BIOS
  bool checkSnow = false;      // CGA snow avoidance (same cells either way)
  bool checkBreak = true;      // Ctrl-Break stops the program
  // Output window, 1-based absolute columns and rows, inclusive.
  uint8_t windowLeft = 1, windowTop = 1, windowRight = 80, windowBottom = 25;
};
extern ConsoleState console;

// Sets the output window (absolute, 1-based) and puts the cursor at its top left.
// An invalid rectangle is ignored, as the PC console does.
void Window(int left, int top, int right, int bottom);
// Clears the window in textAttr; cursor to its top left.
void ClrScr();
// Cursor relative to the window, 1-based.
void GotoXY(int x, int y);
int WhereX();
int WhereY();
// Console output at the cursor: glyphs, CR, LF, BS and BEL act (see the design).
void ConsoleWrite(uint8_t ch);
void ConsoleWrite(std::string_view text);
// Switches the text mode: clears the screen, window to the full screen, attribute 07h.
void TextMode(uint8_t mode);

// The BEL sound of console output (a short tone), provided by the speaker module.
void ConsoleBell();

}  // namespace platform
