// Cell output in absolute columns and rows (1-based) of the 80-column screen, through
// the video BIOS or straight into video memory, beside the console output of the
// platform; the five save slots; the cursor; the line editor.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/text.h"

inline constexpr int kSaveSlots = 5;
// The console's tab stops: every eighth column.
inline constexpr int kTabWidth = 8;

struct SaveSlot {
  std::array<std::array<uint8_t, 50>, 80> chars{};  // [column-1][row-1]
  std::array<std::array<uint8_t, 50>, 80> attrs{};
};

struct ScreenState {
  uint8_t screenTop = 1;
  uint8_t screenRows = 25;
  uint16_t videoSegment = 0xB800;
  uint8_t cursorStart = 6, cursorEnd = 7;            // the shape kept by SaveCursorShape
  std::array<SaveSlot, kSaveSlots + 1> saveSlots{};  // slots 1..5; element 0 unused
  uint8_t startupVideoMode = 3;  // the text mode found at start, given back at the end
};
extern ScreenState screen;
void ResetScreen();

void SaveCursorShape();
void HideCursor();
void ShowCursor();
uint8_t CursorColumn();
uint8_t CursorRow();
void PlaceCursor(uint8_t column, uint8_t row);
void BlankField(uint8_t column, uint8_t row, uint8_t count);
// Reads a line at the cursor until Enter (Esc gives an empty line); letters become upper
// case unless keepCase.
void ReadLine(Text& text, bool keepCase = false);
void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void SaveRect(uint8_t slot, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void RestoreRect(uint8_t slot, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void WriteAt(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text);
// Whether the cells from column on show text in attribute already (the cursor may move).
bool ScreenShows(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text);
void WriteInPlace(std::string_view text);
void ExpandTabs(Text& line);
