#include "core/command_line.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "build_version.h"
#include "config/config_file.h"
#include "platform/dos/dos_env.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/machine_setup.h"
#include "platform/pc/rig.h"

CommandLineOptions commandLine;

namespace {

using TakeValue = std::string (*)(CommandLineOptions&, std::string_view);

struct OptionRule {
  char shortName;  // 0: a long name only
  std::string_view longName;
  bool wantsValue;
  TakeValue take;  // stores the value; an error text when it cannot be used
};

template <int Port>
std::string TakeComDevice(CommandLineOptions& o, std::string_view value) {
  o.comDevice[Port] = value;
  return {};
}

std::string TakeSpeaker(CommandLineOptions& o, std::string_view value) {
  const bool wav = value.starts_with("wav:") && value.size() > 4;
  if (value != "none" && value != "alsa" && !wav) {
    return "option '--speaker' wants none, alsa or wav:FILE, not '" + std::string(value) + "'";
  }
  o.speaker = value;
  return {};
}

std::string TakeRig(CommandLineOptions& o, std::string_view value) {
  if (!platform::ParseRigName(value)) {
    return "option '--rig' wants MODEL:DEVICE, not '" + std::string(value) + "'";
  }
  o.rig = value;
  return {};
}

std::string TakeFlow(CommandLineOptions& o, std::string_view value) {
  if (value != "none" && value != "rtscts") {
    return "option '--flow' wants none or rtscts, not '" + std::string(value) + "'";
  }
  o.flow = value;
  return {};
}

const std::array kOptions{
    OptionRule{'d', "device", true,
               [](CommandLineOptions& o, std::string_view v) {
                 o.device = v;
                 return std::string();
               }},
    OptionRule{0, "com1", true, TakeComDevice<1>},
    OptionRule{0, "com2", true, TakeComDevice<2>},
    OptionRule{0, "com3", true, TakeComDevice<3>},
    OptionRule{0, "com4", true, TakeComDevice<4>},
    OptionRule{0, "flow", true, TakeFlow},
    OptionRule{0, "speaker", true, TakeSpeaker},
    OptionRule{0, "lpt1", true,
               [](CommandLineOptions& o, std::string_view v) {
                 o.lpt1 = v;
                 return std::string();
               }},
    OptionRule{0, "rig", true, TakeRig},
    OptionRule{'C', "directory", true,
               [](CommandLineOptions& o, std::string_view v) {
                 o.directory = v;
                 return std::string();
               }},
    OptionRule{'h', "help", false,
               [](CommandLineOptions& o, std::string_view) {
                 o.help = true;
                 return std::string();
               }},
    OptionRule{'V', "version", false,
               [](CommandLineOptions& o, std::string_view) {
                 o.version = true;
                 return std::string();
               }},
};

// The option whose long name is name or starts with it alone.
const OptionRule* FindLong(std::string_view name, std::string& error) {
  std::vector<const OptionRule*> found;
  for (const OptionRule& rule : kOptions) {
    if (rule.longName == name) return &rule;
    if (rule.longName.starts_with(name)) found.push_back(&rule);
  }
  if (found.size() == 1) return found.front();
  error = std::string(found.empty() ? "unrecognized option '--" : "option '--") +
          std::string(name) + (found.empty() ? "'" : "' is ambiguous");
  return nullptr;
}

const OptionRule* FindShort(char name) {
  for (const OptionRule& rule : kOptions) {
    if (rule.shortName != 0 && rule.shortName == name) return &rule;
  }
  return nullptr;
}

std::string Take(const OptionRule& rule, CommandLineOptions& options, std::string_view value) {
  if (rule.wantsValue && value.empty()) {
    return "option '--" + std::string(rule.longName) + "' wants a value that is not empty";
  }
  return rule.take(options, value);
}

// One "--name[=value]" argument, taking its value from argv[++i] when it needs one.
std::string TakeLong(std::string_view arg, int argc, const char* const* argv, int& i,
                     CommandLineOptions& options) {
  const size_t eq = arg.find('=');
  const std::string_view name = arg.substr(0, eq);
  std::string error;
  const OptionRule* rule = FindLong(name, error);
  if (!rule) return error;
  const std::string full = "option '--" + std::string(rule->longName) + "'";
  if (!rule->wantsValue) {
    return eq == std::string_view::npos ? Take(*rule, options, {})
                                        : full + " doesn't allow an argument";
  }
  if (eq != std::string_view::npos) return Take(*rule, options, arg.substr(eq + 1));
  if (i + 1 >= argc) return full + " requires an argument";
  return Take(*rule, options, argv[++i]);
}

// One cluster of short options ("-hV", "-dDEV", "-d DEV").
std::string TakeShort(std::string_view cluster, int argc, const char* const* argv, int& i,
                      CommandLineOptions& options) {
  for (size_t j = 0; j < cluster.size(); ++j) {
    const OptionRule* rule = FindShort(cluster[j]);
    if (!rule) return "invalid option -- '" + std::string(1, cluster[j]) + "'";
    if (!rule->wantsValue) {
      if (std::string error = Take(*rule, options, {}); !error.empty()) return error;
      continue;
    }
    if (j + 1 < cluster.size()) return Take(*rule, options, cluster.substr(j + 1));
    if (i + 1 >= argc) return "option requires an argument -- '" + std::string(1, cluster[j]) + "'";
    return Take(*rule, options, argv[++i]);
  }
  return {};
}

// A path named at the start is the operator's, relative to the folder in which the
// command was typed, not to the station folder entered afterwards.
std::string FromFolder(std::string_view path, const std::string& folder) {
  if (path.empty() || path.starts_with('/') || folder.empty()) return std::string(path);
  return folder + "/" + std::string(path);
}

// The setup item's value (an option's or the environment's) when it is a path after
// prefix; a command ("|...") or a word (none, alsa) is left as it is.
void KeepPathFromFolder(const std::string& item, std::string_view prefix,
                        const std::string& folder) {
  const std::optional<std::string> value = platform::SetupValue(item);
  if (!value || !value->starts_with(prefix) || value->starts_with('|')) return;
  platform::SetSetupValue(
      item,
      std::string(prefix) + FromFolder(std::string_view(*value).substr(prefix.size()), folder));
}

void KeepPathsFromStartFolder() {
  const std::string folder = platform::CurrentDirectory();
  for (int port = 1; port <= kComPorts; ++port) {
    KeepPathFromFolder("TELVARA_COM" + std::to_string(port), "", folder);
  }
  KeepPathFromFolder("TELVARA_SPEAKER", "wav:", folder);
  KeepPathFromFolder("TELVARA_LPT1", "", folder);
  commandLine.device = FromFolder(commandLine.device, folder);
}

// A program run from the folder it was built in (by run.sh, by the tests) is not
// installed: it keeps the current folder, as the DOS program did.
bool Installed() {
  const std::string path = platform::ProgramPath();
  return path.empty() || path.substr(0, path.rfind('/')) != TELVARA_BUILD_FOLDER;
}

// Where Linux programs keep their data: $XDG_DATA_HOME/telvara, ~/.local/share/telvara
// without it; made with its parents. Empty when there is no home to put it in.
std::string DataHomeFolder() {
  std::string base = platform::GetEnv("XDG_DATA_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = platform::GetEnv("HOME");
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  const std::string folder = base + "/telvara";
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    platform::MkDir(folder.substr(0, slash));
  }
  platform::MkDir(folder);
  return folder;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLineOptions& options,
                      std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool operand = arg.size() < 2 || arg[0] != '-';
    if (arg == "--" || operand) {
      // The program takes no operands, neither before nor after "--".
      if (arg == "--" && i + 1 == argc) return true;
      error = "unexpected argument '" + std::string(operand ? arg : argv[i + 1]) + "'";
      return false;
    }
    error = arg.starts_with("--") ? TakeLong(arg.substr(2), argc, argv, i, options)
                                  : TakeShort(arg.substr(1), argc, argv, i, options);
    if (!error.empty()) return false;
  }
  return true;
}

std::string UsageText() {
  return "usage: telvara [OPTIONS]\n"
         "A terminal for PACTOR and AMTOR through a PK-232 controller in host mode.\n"
         "\n"
         "  -d, --device DEV     serial device of the configured COM port\n"
         "      --com1 DEV .. --com4 DEV\n"
         "                       serial device of COM1 .. COM4\n"
         "      --flow KIND      flow control with the controller: rtscts (default) or\n"
         "                       none (a cable without RTS and CTS)\n"
         "      --speaker KIND   the alerts: none, alsa or wav:FILE\n"
         "      --lpt1 PRINTER   LPT1: a device, a file or \"|COMMAND\"\n"
         "      --rig MODEL:DEV  the rig whose frequency the ADIF log takes (Hamlib):\n"
         "                       1035:/dev/ttyUSB1, or rigctld as 2:localhost:4532\n"
         "  -C, --directory DIR  the station folder (default: the current directory when it\n"
         "                       holds TELVARA.CFG, else $XDG_DATA_HOME/telvara)\n"
         "  -h, --help           this text\n"
         "  -V, --version        the program's and the build's version\n"
         "\n"
         "Environment (an option wins over its variable):\n"
         "  TELVARA_COM1 .. TELVARA_COM4  serial devices (default /dev/ttyS0 .. /dev/ttyS3)\n"
         "  TELVARA_FLOW      rtscts or none (default rtscts)\n"
         "  TELVARA_SPEAKER   none, alsa or wav:FILE (default: ALSA when a device opens)\n"
         "  TELVARA_LPT1      the printer (default: /dev/lp0, else \"|lp\", else none)\n"
         "  TELVARA_RIG       the rig, MODEL:DEV (default: none)\n"
         "  TELVARA_META8     1: a letter with the eighth bit set is Alt+letter\n"
         "  TELVARA_ESCDELAY  ms for the rest of a key's escape sequence (50)\n"
         "  TELVARA_METADELAY ms within which Esc and a key are Alt+key (500)\n"
         "  NO_COLOR          the monochrome screen\n"
         "  ComSpec, SHELL    the command interpreter of ALT-O and ALT-A\n"
         "\n"
         "Files in the station folder:\n"
         "  TELVARA.CFG  configuration          TELVARA.CAL  call list\n"
         "  TELVARA.LOG  logbook                TELVARA.ADI  logbook as ADIF records\n"
         "  TELVARA.CQP, TELVARA.CQA  CQ texts for PACTOR and AMTOR\n"
         "  and the files named for capture, sending, viewing and printing.\n";
}

std::string VersionText() {
  return "telvara " TELVARA_VERSION " (build " TELVARA_BUILD ")\n";
}

int ApplyCommandLine(int argc, const char* const* argv) {
  std::string error;
  if (!ParseCommandLine(argc, argv, commandLine, error)) {
    std::fprintf(stderr, "telvara: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  if (commandLine.help || commandLine.version) {
    std::fputs((commandLine.help ? UsageText() : VersionText()).c_str(), stdout);
    return 0;
  }
  for (int port = 1; port <= kComPorts; ++port) {
    const std::string& device = commandLine.comDevice[size_t(port)];
    if (!device.empty()) platform::SetSetupValue("TELVARA_COM" + std::to_string(port), device);
  }
  if (!commandLine.flow.empty()) platform::SetSetupValue("TELVARA_FLOW", commandLine.flow);
  if (!commandLine.speaker.empty()) platform::SetSetupValue("TELVARA_SPEAKER", commandLine.speaker);
  if (!commandLine.lpt1.empty()) platform::SetSetupValue("TELVARA_LPT1", commandLine.lpt1);
  if (!commandLine.rig.empty()) platform::SetSetupValue("TELVARA_RIG", commandLine.rig);
  if (commandLine.directory.empty()) {
    if (platform::FileExists(kConfigFileName) || !Installed()) return -1;
    commandLine.directory = DataHomeFolder();
    if (commandLine.directory.empty()) return -1;
  }
  KeepPathsFromStartFolder();
  if (const int result = platform::ChDir(commandLine.directory); result != 0) {
    std::fprintf(stderr, "telvara: cannot enter the station folder %s: %s\n",
                 commandLine.directory.c_str(),
                 result == platform::kPathNotFound ? "no such directory" : "access denied");
    return 1;
  }
  return -1;
}

void ApplyDeviceOption() {
  if (commandLine.device.empty()) return;
  platform::SetSetupValue("TELVARA_COM" + std::to_string(settings.comPort), commandLine.device);
}
