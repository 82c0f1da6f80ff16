#include "core/startup.h"
#include "platform/dos/exit.h"

int main() {
  return platform::RunProgram(TelvaraMain);
}
