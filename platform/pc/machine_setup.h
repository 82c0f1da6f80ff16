// The machine's setup, as jumpers and cables fix it for a PC: the host device behind
// each COM slot, whether the serial cable has its handshake lines, the speaker's
// backend, the printer of LPT1. Each item is named by the environment variable that sets
// it ("TELVARA_COM1" .. "TELVARA_COM4", "TELVARA_FLOW", "TELVARA_SPEAKER",
// "TELVARA_LPT1"); a value set here (from the command line) wins over
// the environment, which wins over the device's default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

void SetSetupValue(std::string_view item, std::string_view value);
// The value set for item, else the environment's, else none (the device's default).
std::optional<std::string> SetupValue(std::string_view item);
// The serial cable carries RTS and CTS, as the PK-232 is wired for host mode, unless
// TELVARA_FLOW is "none" (a three-wire cable: data and ground only).
bool CableHasHandshake();
// Tests: forgets every value set.
void ClearSetupValues();

}  // namespace platform
