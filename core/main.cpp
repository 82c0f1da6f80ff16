#include "core/startup.h"
#include "platform/exit.h"

int main() {
  return platform::RunProgram(TelvaraMain);
}
