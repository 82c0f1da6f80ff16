#include "config/settings.h"

#include "platform/pc/console.h"
#include "platform/pc/video.h"
#include "screen/primitives.h"

Settings settings;
ColourSet colours = kColourColours;

void ResetSettings() {
  settings = Settings{};
  colours = kColourColours;
}

void SetBuiltInDefaults() {
  const Settings d;
  settings.comPort = d.comPort;
  settings.baudRate = d.baudRate;
  settings.wordLength = d.wordLength;
  settings.parity = d.parity;
  settings.stopBits = d.stopBits;
  settings.videoAccess = d.videoAccess;
  settings.cgaSnow = d.cgaSnow;
  settings.errorDisplayTime = d.errorDisplayTime;
  settings.charDelay = d.charDelay;
  settings.lineDelay = d.lineDelay;
  settings.scrollbackSize = d.scrollbackSize;
  settings.alertKind = d.alertKind;
  settings.alertFrequency = d.alertFrequency;
  settings.editorPath = d.editorPath;
  settings.autoAnswerBack = d.autoAnswerBack;
  settings.diskLog = d.diskLog;
}

void SetDefaultColours() {
  const uint8_t mode = platform::BiosGetVideoMode();
  colours = (mode == platform::kModeBw80 || mode == platform::kModeMono) ? kMonochromeColours
                                                                         : kColourColours;
  ApplyTextMode();
  platform::ClrScr();
}

void ApplyTextMode() {
  platform::TextMode(platform::console.lastMode);
  platform::console.checkSnow = settings.cgaSnow == 'y' || settings.cgaSnow == 'j';
  platform::console.directVideo = settings.videoAccess != 'B';
  screen.screenRows = uint8_t(platform::VideoRows());
}
