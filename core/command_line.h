// The command line, read before anything touches the terminal, getopt_long style:
// short options alone, clustered or with their value attached (-dDEV), long options
// with "=VALUE" or the next argument, unambiguous prefixes of long names, "--" ending
// the options. The device options feed the machine's setup, the same items that the
// environment sets, so an option wins over its variable and the variable over the
// default.
#pragma once

#include <array>
#include <string>

#include "config/settings.h"

struct CommandLineOptions {
  std::string device;                                // -d: the configured COM port's device
  std::array<std::string, kComPorts + 1> comDevice;  // --com1..--com4; element 0 unused
  std::string flow;                                  // none or rtscts
  std::string speaker;                               // none, alsa or wav:FILE
  std::string lpt1;
  std::string rig;        // MODEL:DEVICE
  std::string directory;  // the station folder
  bool help = false;
  bool version = false;
};
extern CommandLineOptions commandLine;

// False with a one-line error (without the program's name) when argv cannot be used.
bool ParseCommandLine(int argc, const char* const* argv, CommandLineOptions& options,
                      std::string& error);
std::string UsageText();
std::string VersionText();
// Parses argv into commandLine, answers --help and --version, reports a usage error,
// feeds the setup and enters the station folder. The exit code when the program is to
// end here (0, 1 for a station folder that cannot be entered, 2 for a usage error),
// or -1 to run.
int ApplyCommandLine(int argc, const char* const* argv);
// Gives -d's device to the configured COM port; start-up calls it once the
// configuration has been read.
void ApplyDeviceOption();
