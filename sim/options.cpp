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
  return nullptr;
}

bool WantsValue(std::string_view name) {
  Timing timing;
  return name == "--link" || name == "--transcript" || name == "--control" || name == "--fault" ||
         name == "--seed" || TimingOption(name, timing) != nullptr;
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
    if (arg == "--start-in-host-mode") {
      options.config.startInHostMode = true;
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
         "  --fault NAME           a fault from the start: silent, wrong-signon, garbage,\n"
         "                         cut, \"burst N\", \"pause MS\" (repeatable)\n"
         "  --connect-delay MS     a call until CONNECTED (3000)\n"
         "  --restart-delay MS     \"restart\" until the sign-on (300)\n"
         "  --line-interval MS     between the partner's lines (700)\n"
         "  --over-delay MS        length of a changeover (600)\n"
         "  --monitor-interval MS  mean gap between monitored lines (6000)\n"
         "  --garbage-interval MS  mean gap between garbage bursts (2500)\n"
         "  --seed N               random source for garbage and monitored lines\n"
         "  --no-ack               no '_' \"XX\" acknowledgement of data frames\n"
         "  --start-in-host-mode   start in host mode, as a controller left there\n"
         "  -h, --help             this text\n"
         "  -V, --version          the version of pk232sim and of its build\n"
         "Control lines: silent, wrong-signon, garbage, cut, burst [N], pause [MS],\n"
         "noise [N] (N bytes of line noise at about 9600 baud), normal, connect CALL, disconnect.\n"
         "The link is removed when pk232sim ends (SIGTERM, SIGINT, SIGHUP).\n";
}

}  // namespace pk232sim
