// The command line of pk232sim.
#pragma once

#include <string>
#include <vector>

#include "sim/controller.h"

namespace pk232sim {

struct Options {
  std::string linkPath;             // --link: symlink to the slave side
  std::string transcriptPath;       // --transcript
  std::string controlPath;          // --control: the FIFO of control lines
  std::vector<std::string> faults;  // --fault, each applied like a control line at start
  std::string peerListen;           // --peer-listen: linked stand-ins connect here
  std::string peerConnect;          // --peer: the linked stand-in to connect to
  SimConfig config;
  bool help = false;
  bool version = false;
};

// False with a message when the command line cannot be used.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
const char* UsageText();

}  // namespace pk232sim
