// The station's transceiver on its CAT line: the machine asks it only for the
// frequency it is tuned to. The PC knows only this interface; the host connects the rig
// that TELVARA_RIG names at power-on (a Hamlib model and its device, "1035:/dev/ttyUSB1",
// or rigctld through model 2, "2:localhost:4532"). Without one there is no rig.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class RigControl {
 public:
  virtual ~RigControl() = default;
  // The frequency in Hz, or none when the rig did not answer within its time limit.
  virtual std::optional<uint64_t> Frequency() = 0;
  virtual void Close() = 0;
};

// A rig as TELVARA_RIG and --rig name it.
struct RigName {
  int model;
  std::string device;
};
// MODEL:DEVICE, the model a number of Hamlib's list and the device not empty.
std::optional<RigName> ParseRigName(std::string_view text);

// The rig read from now on (nullptr: none); the one before is closed.
void ConnectRig(RigControl* rig);

enum class RigAnswer { kNoRig, kFrequency, kSilent };
struct RigReading {
  RigAnswer answer;
  uint64_t frequencyHz;  // with kFrequency
};
RigReading ReadRigFrequency();

}  // namespace platform
