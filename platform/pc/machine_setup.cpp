#include "platform/pc/machine_setup.h"

#include <cstdlib>
#include <map>

namespace platform {
namespace {

std::map<std::string, std::string, std::less<>> values;

}  // namespace

void SetSetupValue(std::string_view item, std::string_view value) {
  values.insert_or_assign(std::string(item), std::string(value));
}

std::optional<std::string> SetupValue(std::string_view item) {
  if (const auto set = values.find(item); set != values.end()) return set->second;
  if (const char* environment = std::getenv(std::string(item).c_str())) return environment;
  return std::nullopt;
}

bool CableHasHandshake() {
  return SetupValue("TELVARA_FLOW") != "none";
}

void ClearSetupValues() {
  values.clear();
}

}  // namespace platform
