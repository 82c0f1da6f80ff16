// Every value the operator can configure (Settings) and the text attributes of the
// screen areas (ColourSet), one instance each, read directly by every subsystem.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/com_ports.h"
#include "base/text.h"

inline constexpr int kComPorts = com_ports::kCount;

struct Settings {
  uint8_t comPort = 1;  // 1..4
  uint16_t baudRate = 9600;
  uint8_t wordLength = 8;  // 5..8
  char parity = 'n';       // 'e', 'o', 'n'
  uint8_t stopBits = 1;    // 1, 2
  // Indexed 1..4 by COM port number; element 0 is unused.
  std::array<uint16_t, kComPorts + 1> comBase = com_ports::kBase;
  std::array<uint8_t, kComPorts + 1> comIrq = com_ports::kIrq;
  char videoAccess = 'r';  // 'B': through the video BIOS; anything else: direct
  char cgaSnow = 'n';      // 'y' or 'j': avoid CGA snow
  uint16_t errorDisplayTime = 1000;
  uint16_t charDelay = 10;
  uint16_t lineDelay = 25;
  uint16_t scrollbackSize = 32768;
  char alertKind = 'm';  // 'b' bell, 'm' Morse, 'n' none
  uint16_t alertFrequency = 1000;
  Text editorPath = "N";
  Text editorCommand;
  Text autoAnswerBack = "OFF";
  Text diskLog = "ON";
  Text myCall;
  Text mySelcall;
  // The controller commands below the configuration file's separator, each line whole,
  // so that a save writes back what the file held.
  std::vector<Text> extraCommands;
};

struct ColourSet {
  uint8_t receiveColour = 0x70;
  uint8_t transmitColour = 0x1F;
  uint8_t borderColour = 0x20;
  uint8_t errorColour = 0x4F;
  uint8_t status1Colour = 0x70;
  uint8_t status2Colour = 0x3E;
  uint8_t inputColour = 0x1E;
  uint8_t delayedTextColour = 0x74;
  uint8_t blinkColour = 0xCE;
  uint8_t dialogColour = 0x1F;
  bool operator==(const ColourSet&) const = default;
};

// The nine colours the configuration file keeps and the colour editor edits, in their
// order there (dialogColour always holds the default of the video mode).
inline constexpr std::array<uint8_t ColourSet::*, 9> kEditableColours{
    &ColourSet::receiveColour, &ColourSet::transmitColour,    &ColourSet::borderColour,
    &ColourSet::errorColour,   &ColourSet::status1Colour,     &ColourSet::status2Colour,
    &ColourSet::inputColour,   &ColourSet::delayedTextColour, &ColourSet::blinkColour};

// The interrupt lines a COM port may use: 0 (timer), 1 (keyboard) and 2 (cascade) are
// the machine's own, and a port hooked there would unhook the clock or the keyboard.
inline constexpr uint8_t kLowestComIrq = 3, kHighestComIrq = 15;

inline constexpr ColourSet kMonochromeColours{0x07, 0x0F, 0x70, 0x70, 0x70,
                                              0x07, 0x70, 0x07, 0x70, 0x70};
inline constexpr ColourSet kColourColours{0x70, 0x1F, 0x20, 0x4F, 0x70,
                                          0x3E, 0x1E, 0x74, 0xCE, 0x1F};

extern Settings settings;
extern ColourSet colours;
void ResetSettings();

// The defaults of the fields a configuration file sets (not the port table, the
// colours, the calls, the editor command or the extra commands).
void SetBuiltInDefaults();
// The default colour set of the video mode in force, the text mode, a clear screen.
void SetDefaultColours();
// Puts the screen settings into force: text mode, snow check, direct video, rows.
void ApplyTextMode();
