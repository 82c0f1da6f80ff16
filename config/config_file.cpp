// Reading stops at the first failure: a missing line, a value that does not parse, or
// one outside its field's range (a port of 9 or an IRQ of 40 never reaches the serial
// driver, nor a parity "x"); from the failing line on every field keeps what it holds,
// and the message names the line, so that a hand-edited file can be mended. Numbers are
// checked whole, before they are narrowed to their field, so that 257 is no port 1.
// The command lines below the separator are kept whole, as the file holds them, so that
// a save writes back every one of them. A file far larger or longer than any
// configuration (a log written over it, a runaway script) is not read to its end: it
// counts as unreadable.
#include "config/config_file.h"

#include <string>

#include "config/numbers.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "link/controller_startup.h"
#include "platform/dos/dos_files.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/primitives.h"

ConfigFileState configFile;

void ResetConfigFile() {
  configFile = ConfigFileState{};
}

namespace {

inline constexpr std::string_view kSeparator =
    "***** Below this line extra commands for the PK232 *****";
inline constexpr std::string_view kSeparatorMark = "****";
inline constexpr int kSkipLimit = 1001;  // lines read in search of the separator
inline constexpr std::size_t kMaxCommandLines = 4096;
inline constexpr uint64_t kMaxConfigBytes = 1 << 20;
inline constexpr int kFileEnded = 1;
inline constexpr int kUnreadableValue = platform::kInvalidNumericFormat;
inline constexpr int kNoConfiguration = platform::kDiskReadError;
inline constexpr uint16_t kHighestComBase = 65528;
inline constexpr uint16_t kMaxBaudRate = 9600;
inline constexpr uint16_t kMinScrollback = 4096;
inline constexpr uint16_t kMaxAlertFrequency = 4000;
inline constexpr uint16_t kMax16 = 65535;
inline constexpr int kMantissaDigits = 10;

// The letters each letter line may hold: those the program tells apart (the serial
// driver takes a parity in either case).
inline constexpr std::string_view kParities = "eonEON";
inline constexpr std::string_view kVideoAccesses = "BRr";
inline constexpr std::string_view kCgaSnows = "ynj";
inline constexpr std::string_view kAlertKinds = "bmn";

platform::TextFile cfg;

int& configError = configFile.configError;
int lineNumber = 0;  // of the line read last, or being read; 0 before the file opened

// The next line of the settings part, unless a failure came before or the file ended.
bool ReadValueLine(Text& line) {
  if (configError != 0) return false;
  ++lineNumber;
  if (platform::Eof(cfg)) {
    configError = kFileEnded;
    return false;
  }
  configError = platform::ReadLn(cfg, line);
  if (configError == 0 && platform::ReadPastLimit(cfg)) configError = kNoConfiguration;
  return configError == 0;
}

// The number at the start of a line: blanks skipped, up to a blank or control character.
std::string_view NumberToken(std::string_view line) {
  while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  std::size_t end = 0;
  while (end < line.size() && uint8_t(line[end]) > ' ') ++end;
  return line.substr(0, end);
}

// A fraction (of the scrollback size written as a real) is dropped.
template <typename Field>
void ReadNumber(Field& field, uint32_t minimum, uint32_t maximum,
                ParsedNumber (*parse)(std::string_view) = ParseInteger) {
  Text line;
  if (!ReadValueLine(line)) return;
  ParsedNumber n = parse(NumberToken(line));
  n.fraction = false;
  if (!n.ok || !WithinRange(n, minimum, maximum)) {
    configError = kUnreadableValue;
    return;
  }
  field = Field(n.whole);
}

void ReadLetter(char& field, std::string_view allowed) {
  Text line;
  if (!ReadValueLine(line)) return;
  if (line.empty() || allowed.find(line[0]) == std::string_view::npos) {
    configError = kUnreadableValue;
    return;
  }
  field = line[0];
}

void ReadText(Text& field) {
  Text line;
  if (ReadValueLine(line)) field = line;
}

void ReadSettingsLines() {
  ReadNumber(settings.comPort, 1, kComPorts);
  ReadNumber(settings.baudRate, 1, kMaxBaudRate);
  ReadNumber(settings.wordLength, 5, 8);
  ReadLetter(settings.parity, kParities);
  ReadNumber(settings.stopBits, 1, 2);
  for (int port = 1; port <= kComPorts && configError == 0; ++port) {
    ReadNumber(settings.comBase[port], 0, kHighestComBase);
    ReadNumber(settings.comIrq[port], kLowestComIrq, kHighestComIrq);
  }
  ReadLetter(settings.videoAccess, kVideoAccesses);
  ReadLetter(settings.cgaSnow, kCgaSnows);
  ReadNumber(settings.errorDisplayTime, 1, kMax16);
  ReadNumber(settings.charDelay, 0, kMax16);
  ReadNumber(settings.lineDelay, 0, kMax16);
  ReadNumber(settings.scrollbackSize, kMinScrollback, kMax16, ParseDecimal);
  ReadLetter(settings.alertKind, kAlertKinds);
  ReadNumber(settings.alertFrequency, 0, kMaxAlertFrequency);
  for (uint8_t ColourSet::*colour : kEditableColours) ReadNumber(colours.*colour, 0, 255);
  ReadText(settings.editorPath);
  settings.editorCommand = "/c " + settings.editorPath;
  ReadText(settings.autoAnswerBack);
  ReadText(settings.diskLog);
  ReadText(settings.myCall);
  ReadText(settings.mySelcall);
}

// The file goes on beyond what any configuration holds; line is where reading stopped.
// A failure of the settings part, reported already, stays the one named.
void TooLong(int line) {
  if (configError != 0) return;
  configError = kNoConfiguration;
  lineNumber = line;
}

// From the start of the file: the lines after the first one that begins with "****"
// (or after line 1001 when none does).
void ReadCommandLines() {
  if (platform::Reset(cfg) != 0) return;
  Text line;
  int count = 0;
  do {
    if (platform::ReadLn(cfg, line) != 0) return;
    ++count;
  } while (!line.view().starts_with(kSeparatorMark) && count < kSkipLimit);
  while (!platform::Eof(cfg)) {
    if (settings.extraCommands.size() == kMaxCommandLines) return TooLong(count + 1);
    if (platform::ReadLn(cfg, line) != 0) return;
    ++count;
    settings.extraCommands.push_back(line);
  }
  if (platform::ReadPastLimit(cfg)) TooLong(count);
}

void WriteValue(std::string_view text) {
  if (configError == 0) configError = platform::WriteLn(cfg, text);
}

void WriteNumber(uint32_t value) {
  WriteValue(NumberText(value));
}

void WriteLetter(char letter) {
  WriteValue(std::string_view(&letter, 1));
}

// A blank, one digit, a point, ten digits, "E", the exponent's sign and two digits:
// 32768 is " 3.2768000000E+04".
Text RealText(uint16_t value) {
  const std::string digits = std::to_string(value);
  std::string mantissa = digits.substr(1);
  mantissa.resize(kMantissaDigits, '0');
  const std::size_t exponent = digits.size() - 1;
  return Text(" " + digits.substr(0, 1) + "." + mantissa + "E+0" + std::to_string(exponent));
}

void WriteSettingsLines() {
  WriteNumber(settings.comPort);
  WriteNumber(settings.baudRate);
  WriteNumber(settings.wordLength);
  WriteLetter(settings.parity);
  WriteNumber(settings.stopBits);
  for (int port = 1; port <= kComPorts; ++port) {
    WriteNumber(settings.comBase[port]);
    WriteNumber(settings.comIrq[port]);
  }
  WriteLetter(settings.videoAccess);
  WriteLetter(settings.cgaSnow);
  WriteNumber(settings.errorDisplayTime);
  WriteNumber(settings.charDelay);
  WriteNumber(settings.lineDelay);
  WriteValue(RealText(settings.scrollbackSize));
  WriteLetter(settings.alertKind);
  WriteNumber(settings.alertFrequency);
  for (uint8_t ColourSet::*colour : kEditableColours) WriteNumber(colours.*colour);
  WriteValue(settings.editorPath);
  WriteValue(settings.autoAnswerBack);
  WriteValue(settings.diskLog);
  WriteValue(settings.myCall);
  WriteValue(settings.mySelcall);
}

// A file that is there but cannot be read whole is named by its line, in the words of
// the message for a file that is not there.
void ShowLoadFailure() {
  const Text message = lineNumber == 0 ? Text("No CFG-File.")
                                       : "CFG-File line " + NumberText(uint32_t(lineNumber)) +
                                             " unreadable.";
  HideCursor();
  ShowMessage(message + " Build in parameters are used !", 'y');
  ShowCursor();
}

}  // namespace

bool LoadConfiguration() {
  platform::Assign(cfg, kConfigFileName);
  cfg.readLimit = kMaxConfigBytes;
  lineNumber = 0;
  configError = platform::Reset(cfg);
  settings.extraCommands.clear();
  if (configError == 0) {
    ReadSettingsLines();
    ReadCommandLines();
    platform::Close(cfg);
  }
  const bool result = configError == 0;
  if (!result) ShowLoadFailure();
  return result;
}

void SaveConfiguration() {
  platform::Assign(cfg, kConfigFileName);
  configError = platform::RewriteBeside(cfg);
  if (configError != 0) {
    Alert("P");
    ShowMessage("ERROR: CFG-File creating!", 'y');
    return;
  }
  WriteSettingsLines();
  WriteValue(kSeparator);
  for (const Text& command : settings.extraCommands) WriteValue(command);
  if (configError == 0) {
    configError = platform::CloseReplacing(cfg);
  } else {
    platform::Abandon(cfg);
  }
  HideCursor();
  if (configError == 0) {
    ShowMessage("The configuration of the programm is saved in TELVARA.CFG!", 'n');
  } else {
    Alert("P");
    ShowMessage("ERROR: Writing in CFG-File!", 'y');
  }
}

// The port is open by now, perhaps one the operator chose at start: the second read
// leaves it and its line as they are.
void SendExtraCommands() {
  const Settings inForce = settings;
  const bool loaded = LoadConfiguration();
  settings.comPort = inForce.comPort;
  settings.baudRate = inForce.baudRate;
  settings.wordLength = inForce.wordLength;
  settings.parity = inForce.parity;
  settings.stopBits = inForce.stopBits;
  settings.comBase = inForce.comBase;
  settings.comIrq = inForce.comIrq;
  if (loaded) SendCommandLines();
}
