// The first start in a station folder without TELVARA.CFG: the own call and SELCALL,
// asked for once and saved, so that a new station is on the air without the
// installation screen.
#pragma once

#include <string_view>

#include "base/text.h"

// The AMTOR SELCALL that convention makes of a callsign: its first letter, then the last
// three of its letters (W1XYZ WXYZ, KA1XYZ KXYZ, AB1XY ABXY, W1XY WWXY, AB1X AABX).
// Of a portable call (OE/DL1ABC/P) the longest part counts; empty without letters.
Text SelcallFrom(std::string_view call);
// Asks for the call and then the SELCALL (offered from the call) and saves the file;
// an empty call leaves the built-in settings and writes nothing.
void AskOwnCall();
