// The configuration file TELVARA.CFG in the current directory: 35 value lines in a
// fixed order, a separator line beginning with "****", then controller command lines
// sent at every start.
#pragma once

#include <string_view>

inline constexpr std::string_view kConfigFileName = "TELVARA.CFG";

struct ConfigFileState {
  int configError = 0;  // 0: no failure so far; later steps are skipped otherwise
};
extern ConfigFileState configFile;
void ResetConfigFile();

// Reads lines 1 to 35 into the settings and the command lines into extraCommands; true
// when every value was read and lies in its field's range. On failure it has shown its
// message, and the values read before the failing line stay.
bool LoadConfiguration();
// Writes the file from the current values and reports the outcome in the message line.
// The old file is replaced only once the new one is whole on the disk.
void SaveConfiguration();
// Loads the configuration again (keeping the serial port and line in force) and sends
// every command line to the controller as a plain command.
void SendExtraCommands();
