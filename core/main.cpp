#include "core/command_line.h"
#include "core/startup.h"
#include "platform/dos/exit.h"

int main(int argc, char** argv) {
  const int code = ApplyCommandLine(argc, argv);
  if (code >= 0) return code;
  return platform::RunProgram(TelvaraMain);
}
