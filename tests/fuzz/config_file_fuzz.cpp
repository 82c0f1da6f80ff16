// libFuzzer harness: any bytes as TELVARA.CFG through the load, the start's second read
// with its commands, and a save. Invariants: a load that succeeds leaves every value in
// its field's range; the commands reach the controller whole, each with its CR; what a
// save writes loads back the same. Built with -DTELVARA_FUZZ=ON and clang (see
// tests/fuzz/CMakeLists.txt); it works in a folder of its own under /dev/shm, where the
// save's commit to the disk costs nothing.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/config_file.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "platform/pc/wire.h"
#include "serial/com_port.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void RequireInRange() {
  const Settings& s = settings;
  Require(s.comPort >= 1 && s.comPort <= kComPorts, "comPort");
  Require(s.baudRate >= 1 && s.baudRate <= 9600, "baudRate");
  Require(s.wordLength >= 5 && s.wordLength <= 8, "wordLength");
  Require(s.stopBits >= 1 && s.stopBits <= 2, "stopBits");
  for (int port = 1; port <= kComPorts; ++port) {
    Require(s.comBase[port] <= 65528, "comBase");
    Require(s.comIrq[port] >= kLowestComIrq && s.comIrq[port] <= kHighestComIrq, "comIrq");
  }
  Require(s.errorDisplayTime >= 1, "errorDisplayTime");
  Require(s.scrollbackSize >= 4096, "scrollbackSize");
  Require(s.alertFrequency <= 4000, "alertFrequency");
  Require(s.editorCommand == "/c " + s.editorPath, "editorCommand");
}

// A text line that begins with "****" ends the skip before the commands on reading, so
// with one among the values the commands cannot come back the same.
bool TextsMarkNoSeparator() {
  for (const Text* t : {&settings.editorPath, &settings.autoAnswerBack, &settings.diskLog,
                        &settings.myCall, &settings.mySelcall}) {
    if (t->view().starts_with("****")) return false;
  }
  return true;
}

void RequireSameAsSaved(const Settings& saved, const ColourSet& savedColours) {
  const Settings& s = settings;
  Require(s.comPort == saved.comPort && s.baudRate == saved.baudRate &&
              s.wordLength == saved.wordLength && s.parity == saved.parity &&
              s.stopBits == saved.stopBits && s.comBase == saved.comBase &&
              s.comIrq == saved.comIrq,
          "serial values after a save");
  Require(s.videoAccess == saved.videoAccess && s.cgaSnow == saved.cgaSnow &&
              s.errorDisplayTime == saved.errorDisplayTime && s.charDelay == saved.charDelay &&
              s.lineDelay == saved.lineDelay && s.scrollbackSize == saved.scrollbackSize &&
              s.alertKind == saved.alertKind && s.alertFrequency == saved.alertFrequency,
          "screen, delay and alert values after a save");
  Require(s.editorPath == saved.editorPath && s.autoAnswerBack == saved.autoAnswerBack &&
              s.diskLog == saved.diskLog && s.myCall == saved.myCall &&
              s.mySelcall == saved.mySelcall,
          "texts after a save");
  Require(colours == savedColours, "colours after a save");
  if (TextsMarkNoSeparator()) Require(s.extraCommands == saved.extraCommands, "commands");
}

std::string CommandsAsSent() {
  std::string sent;
  for (const Text& command : settings.extraCommands) sent += command.str() + '\r';
  return sent;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/dev/shm/telvara-cfg-fuzz-XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestWire* wire = ResetMachineWithWire();
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  PutFile("TELVARA.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
  const bool loaded = LoadConfiguration();
  if (loaded) RequireInRange();
  wire->sent.clear();
  settings.comPort = 2;
  settings.baudRate = 1200;
  SendExtraCommands();
  Require(settings.comPort == 2 && settings.baudRate == 1200, "the second read keeps the port");
  if (loaded) Require(wire->SentText() == CommandsAsSent(), "commands sent whole");
  const Settings saved = settings;
  const ColourSet savedColours = colours;
  SaveConfiguration();
  if (loaded) {
    Require(LoadConfiguration(), "a saved file loads");
    RequireSameAsSaved(saved, savedColours);
  }
  platform::DetachAllWires();
  return 0;
}
