#include "platform/host/speaker_choice.h"

#include <cstdio>
#include <string>

#include "platform/host/alsa_tone.h"
#include "platform/host/cleanups.h"
#include "platform/host/wav_recorder.h"
#include "platform/pc/machine_setup.h"
#include "platform/pc/speaker.h"

namespace platform {

void OpenSpeaker() {
  CloseSpeaker();
  AddPlatformCleanup(CloseSpeaker);
  const std::string choice = SetupValue("TELVARA_SPEAKER").value_or("");
  if (choice == "none") return;
  if (choice.starts_with("wav:")) {
    const std::string path(choice.substr(4));
    std::string failure;
    if (ToneOutput* wav = OpenWavRecorder(path, failure)) {
      ConnectToneOutput(wav);
    } else {
      std::fprintf(stderr, "telvara: TELVARA_SPEAKER: %s: %s; the speaker stays silent\n",
                   path.c_str(), failure.c_str());
    }
    return;
  }
  if (!choice.empty() && choice != "alsa") {
    std::fprintf(stderr,
                 "telvara: TELVARA_SPEAKER=%s is not none, alsa or wav:FILE; the speaker "
                 "stays silent\n",
                 choice.c_str());
    return;
  }
  ConnectToneOutput(OpenAlsaTone());
}

}  // namespace platform
