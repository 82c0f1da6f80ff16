// Options take their value as the next argument or after "=".
#include "sim/options.h"

#include <string_view>

#include "sim/words.h"

namespace pk232sim {

namespace {

inline constexpr int64_t kLongestDelayMs = 3600000;

int64_t* TimingOption(std::string_view name, Timing& t) {
  if (name == "--connect-delay") return &t.connectMs;
  if (name == "--restart-delay") return &t.restartMs;
  if (name == "--line-interval") return &t.lineMs;
  if (name == "--over-delay") return &t.overMs;
  if (name == "--monitor-interval") return &t.monitorMs;
  if (name == "--garbage-interval") return &t.garbageMs;
  if (name == "--answer-delay") return &t.answerMs;
  return nullptr;
}

size_t* SizeOption(std::string_view name, SimConfig& c) {
  if (name == "--buffer") return &c.bufferBytes;
  if (name == "--ack-threshold") return &c.ackThreshold;
  return nullptr;
}

bool* SwitchOption(std::string_view name, SimConfig& c) {
  if (name == "--start-in-host-mode") return &c.startInHostMode;
  if (name == "--factory-settings") return &c.factorySettings;
  if (name == "--start-converse") return &c.startConverse;
  if (name == "--start-xoff") return &c.startXoff;
  return nullptr;
}

bool WantsValue(std::string_view name) {
  SimConfig config;
  return name == "--link" || name == "--transcript" || name == "--control" || name == "--fault" ||
         name == "--seed" || name == "--air-rate" || TimingOption(name, config.timing) != nullptr ||
         SizeOption(name, config) != nullptr;
}

bool TakeValue(std::string_view name, std::string_view value, Options& o, std::string& error) {
  if (name == "--link") {
    o.linkPath = value;
  } else if (name == "--transcript") {
    o.transcriptPath = value;
  } else if (name == "--control") {
    o.controlPath = value;
  } else if (name == "--fault") {
    o.faults.emplace_back(value);
  } else if (name == "--seed") {
    const auto n = NumberIn(value, 0, 0xFFFFFFFF);
    if (!n) return error = "--seed wants a number", false;
    o.config.seed = static_cast<uint32_t>(*n);
  } else if (name == "--air-rate") {
    const auto n = NumberIn(value, 0, 100000);
    if (!n) return error = "--air-rate wants characters a second", false;
    o.config.airRate = static_cast<int>(*n);
  } else if (size_t* bytes = SizeOption(name, o.config)) {
    const auto n = NumberIn(value, 1, 1 << 24);
    if (!n) return error = std::string(name) + " wants bytes", false;
    *bytes = static_cast<size_t>(*n);
  } else if (int64_t* ms = TimingOption(name, o.config.timing)) {
    const auto n = NumberIn(value, 0, kLongestDelayMs);
    if (!n) return error = std::string(name) + " wants milliseconds", false;
    *ms = *n;
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version" || arg == "-V") {
      options.version = true;
      continue;
    }
    if (arg == "--no-ack") {
      options.config.ackData = false;
      continue;
    }
    if (bool* on = SwitchOption(arg, options.config)) {
      *on = true;
      continue;
    }
    std::string_view value;
    const size_t eq = arg.find('=');
    if (!WantsValue(arg.substr(0, eq))) {
      error = "unknown option " + std::string(arg.substr(0, eq));
      return false;
    }
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = std::string(arg) + " wants a value";
      return false;
    }
    if (!TakeValue(arg, value, options, error)) return false;
  }
  return true;
}

const char* UsageText() {
  return "usage: pk232sim [options]\n"
         "A stand-in for the PK-232 controller on a pseudo-terminal.\n"
         "  --link PATH            make PATH a symlink to the slave side\n"
         "                         (without it the slave path is printed)\n"
         "  --transcript FILE      log received bytes and sent frames with times\n"
         "  --control FIFO         take control lines from FIFO (made if missing)\n"
         "  --fault NAME           a control line from the start: silent, wrong-signon,\n"
         "                         garbage, cut, \"burst N\", \"pause MS\", \"noise N\",\n"
         "                         \"fade MS\" (repeatable)\n"
         "  --factory-settings     start as a new unit: AWLEN 7, even parity on the line\n"
         "                         (else 8 bits without parity, as set up before)\n"
         "  --start-converse       start in converse mode: text goes on the air until 03h\n"
         "  --start-xoff           start held by an XOFF: silent until XON (11h)\n"
         "  --start-in-host-mode   start in host mode, as a controller left there\n"
         "  --answer-delay MS      a host command until its answer (0)\n"
         "  --restart-delay MS     \"restart\" until the sign-on (300)\n"
         "  --connect-delay MS     a call until the link stands (3000)\n"
         "  --line-interval MS     between the partner's lines (700)\n"
         "  --over-delay MS        length of a changeover (600)\n"
         "  --monitor-interval MS  mean gap between monitored lines (6000)\n"
         "  --garbage-interval MS  mean gap between garbage bursts (2500)\n"
         "  --air-rate CPS         characters a second on the air in every mode\n"
         "                         (else PACTOR 16, PACTOR FEC 8, AMTOR 6.7, FEC 7.1)\n"
         "  --buffer BYTES         transmit buffer; full, the computer is held off (4096)\n"
         "  --ack-threshold BYTES  data acknowledgements wait while the backlog is\n"
         "                         above this (512)\n"
         "  --seed N               random source for garbage and monitored lines\n"
         "  --no-ack               no '_' \"XX\" acknowledgement of data frames\n"
         "  -h, --help             this text\n"
         "  -V, --version          the version of pk232sim and of its build\n"
         "Control lines: silent, wrong-signon, garbage, cut, burst [N], pause [MS],\n"
         "noise [N] (N bytes of line noise at about 9600 baud), fade [MS] (the link\n"
         "reports errors and repeat requests), normal, connect CALL, disconnect.\n"
         "The link is removed when pk232sim ends (SIGTERM, SIGINT, SIGHUP).\n";
}

}  // namespace pk232sim
