#include "platform/pc/rig.h"

#include <charconv>

namespace platform {
namespace {

RigControl* connected = nullptr;

}  // namespace

std::optional<RigName> ParseRigName(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
    return std::nullopt;
  }
  int model = 0;
  const char* end = text.data() + colon;
  const auto [stop, error] = std::from_chars(text.data(), end, model);
  if (error != std::errc() || stop != end || model <= 0) return std::nullopt;
  return RigName{model, std::string(text.substr(colon + 1))};
}

void ConnectRig(RigControl* rig) {
  if (connected) connected->Close();
  connected = rig;
}

RigReading ReadRigFrequency() {
  if (!connected) return {RigAnswer::kNoRig, 0};
  const std::optional<uint64_t> hz = connected->Frequency();
  return hz ? RigReading{RigAnswer::kFrequency, *hz} : RigReading{RigAnswer::kSilent, 0};
}

}  // namespace platform
