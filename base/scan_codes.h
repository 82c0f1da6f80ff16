// The PC keyboard's scan codes of the extended keys, as the BIOS gives them after a 0
// character, and the ordinary keys named by the character they give.
#pragma once

#include <cstdint>

#include "base/ascii.h"

namespace key {

inline constexpr uint8_t kBackspace = BS;
inline constexpr uint8_t kReturn = CR;
inline constexpr uint8_t kCtrlC = ETX;
inline constexpr uint8_t kEsc = ESC;

inline constexpr uint8_t kNul = 3;  // Ctrl+@
inline constexpr uint8_t kShiftTab = 15;

// Alt with a letter: the letter key's own scan code.
inline constexpr uint8_t kAltQ = 16;
inline constexpr uint8_t kAltW = 17;
inline constexpr uint8_t kAltE = 18;
inline constexpr uint8_t kAltR = 19;
inline constexpr uint8_t kAltT = 20;
inline constexpr uint8_t kAltY = 21;
inline constexpr uint8_t kAltU = 22;
inline constexpr uint8_t kAltI = 23;
inline constexpr uint8_t kAltO = 24;
inline constexpr uint8_t kAltP = 25;
inline constexpr uint8_t kAltA = 30;
inline constexpr uint8_t kAltS = 31;
inline constexpr uint8_t kAltD = 32;
inline constexpr uint8_t kAltF = 33;
inline constexpr uint8_t kAltG = 34;
inline constexpr uint8_t kAltH = 35;
inline constexpr uint8_t kAltJ = 36;
inline constexpr uint8_t kAltK = 37;
inline constexpr uint8_t kAltL = 38;
inline constexpr uint8_t kAltZ = 44;
inline constexpr uint8_t kAltX = 45;
inline constexpr uint8_t kAltC = 46;
inline constexpr uint8_t kAltV = 47;
inline constexpr uint8_t kAltB = 48;
inline constexpr uint8_t kAltN = 49;
inline constexpr uint8_t kAltM = 50;

inline constexpr int kFunctionKeys = 10;
inline constexpr uint8_t kF1 = 59;  // F1-F10: 59-68
inline constexpr uint8_t kF2 = 60;
inline constexpr uint8_t kF3 = 61;
inline constexpr uint8_t kF4 = 62;
inline constexpr uint8_t kF5 = 63;
inline constexpr uint8_t kF6 = 64;
inline constexpr uint8_t kF7 = 65;
inline constexpr uint8_t kF8 = 66;
inline constexpr uint8_t kF9 = 67;
inline constexpr uint8_t kF10 = 68;

inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;

inline constexpr uint8_t kShiftF1 = 84;  // Shift+F1-F10: 84-93
inline constexpr uint8_t kCtrlF1 = 94;   // Ctrl+F1-F10: 94-103
inline constexpr uint8_t kAltF1 = 104;   // Alt+F1-F10: 104-113
inline constexpr uint8_t kAltF2 = 105;
inline constexpr uint8_t kAltF3 = 106;
inline constexpr uint8_t kAltF4 = 107;
inline constexpr uint8_t kAltF5 = 108;
inline constexpr uint8_t kAltF6 = 109;
inline constexpr uint8_t kAltF7 = 110;
inline constexpr uint8_t kAltF8 = 111;
inline constexpr uint8_t kAltF9 = 112;
inline constexpr uint8_t kAltF10 = 113;

inline constexpr uint8_t kCtrlLeft = 115;
inline constexpr uint8_t kCtrlRight = 116;
inline constexpr uint8_t kCtrlEnd = 117;
inline constexpr uint8_t kCtrlPgDn = 118;
inline constexpr uint8_t kCtrlHome = 119;
inline constexpr uint8_t kAlt1 = 120;  // Alt+1-9, 0, -, =: 120-131
inline constexpr uint8_t kCtrlPgUp = 132;

}  // namespace key
