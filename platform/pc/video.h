// The display adapter: video memory of 80 x 50 cells, the BIOS video services
// (interrupt 10h, page 0) on it, and the BIOS data area word 0040h:0063h that names
// the CRT controller's port. The terminal renderer shows this memory; the program
// writes it through the BIOS calls below or directly (PeekWord/PokeWord).
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 50;

inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kCrtPortOffset = 0x0063;  // word: 3B4h mono, 3D4h colour
inline constexpr uint16_t kMonoCrtPort = 0x3B4;
inline constexpr uint16_t kColourCrtPort = 0x3D4;

inline constexpr uint8_t kModeBw80 = 2;
inline constexpr uint8_t kModeCo80 = 3;
inline constexpr uint8_t kModeMono = 7;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using Screen = std::array<Cell, kColumns * kMaxRows>;

// The cells of video memory, row-major; row 0 is the top row.
const Screen& VideoCells();
// Cell at 0-based column x, row y.
Cell VideoCell(int x, int y);
// Number of text rows of the mode in force (25).
int VideoRows();
// How many writes video memory has taken since power-on, by any of the calls below: a
// screen that has not taken one since it was last looked at needs no comparing.
uint64_t VideoWrites();

// The adapter: monochrome (mode 7, CRT port 3B4h, memory at B000h) or colour
// (mode 3, 3D4h, B800h). Chosen by the terminal at start; colour by default. The
// adapter comes up in its own text mode (7 or 3).
void SetMonochromeAdapter(bool mono);
bool MonochromeAdapter();

// Memory access for the BIOS data area and video memory; other addresses read 0.
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

// Interrupt 10h, page 0.
struct CursorInfo {
  uint8_t row, column;         // 0-based (DH, DL)
  uint8_t startLine, endLine;  // CH, CL
};
void BiosSetCursorType(uint8_t startLine, uint8_t endLine);  // function 01h
void BiosSetCursorPosition(uint8_t row, uint8_t column);     // function 02h
CursorInfo BiosGetCursor();                                  // function 03h
uint16_t BiosReadCharAttr();  // function 08h: attribute * 256 + character
void BiosWriteCharAttr(uint8_t ch, uint8_t attr, uint16_t count);  // function 09h
// function 06h: moves the rectangle (0-based rows and columns, inclusive) up by lines
// and blanks the rows freed at its bottom with spaces in attr; lines 0 blanks it all.
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);
// function 07h: the same downwards, blanking the rows freed at its top.
void BiosScrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right);
uint8_t BiosGetVideoMode();           // function 0Fh
void BiosSetVideoMode(uint8_t mode);  // function 00h: clears the screen, resets the cursor

// True when the cursor is hidden (start line with bit 5 set, as the BIOS does).
bool CursorHidden();

}  // namespace platform
