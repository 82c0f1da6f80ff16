// Built-in defaults, the two colour sets and the screen settings they put in force.
#include "config/settings.h"

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "platform/pc/console.h"
#include "platform/pc/video.h"

namespace {

TEST_F(FakeMachineTest, BuiltInDefaultsGiveCom1At9600EightNoneOne) {
  // These values all differ from the defaults, so a field the defaults step left alone would show.
  // The call sign and the port base are changed for the opposite reason: they must survive it.
  settings.comPort = 3;
  settings.baudRate = 300;
  settings.parity = 'e';
  settings.diskLog = "OFF";
  settings.myCall = "DL1ABC";
  settings.comBase[1] = 0x100;
  SetBuiltInDefaults();
  EXPECT_EQ(settings.comPort, 1);
  EXPECT_EQ(settings.baudRate, 9600);
  EXPECT_EQ(settings.wordLength, 8);
  EXPECT_EQ(settings.parity, 'n');
  EXPECT_EQ(settings.stopBits, 1);
  EXPECT_EQ(settings.videoAccess, 'r');
  EXPECT_EQ(settings.diskLog, "ON");
  EXPECT_EQ(settings.autoAnswerBack, "OFF");
  EXPECT_EQ(settings.editorPath, "N");
  // Not part of the defaults step.
  EXPECT_EQ(settings.myCall, "DL1ABC");
  EXPECT_EQ(settings.comBase[1], 0x100);
}

TEST_F(FakeMachineTest, DefaultColoursFollowTheVideoMode) {
  struct Case {
    uint8_t mode;
    ColourSet expected;
  };
  // Black and white 80 columns takes the monochrome set too, although it is not the monochrome
  // mode.
  for (const Case& c :
       {Case{platform::kModeCo80, kColourColours}, Case{platform::kModeMono, kMonochromeColours},
        Case{platform::kModeBw80, kMonochromeColours}}) {
    platform::console.lastMode = c.mode;
    platform::TextMode(c.mode);
    SetDefaultColours();
    EXPECT_EQ(colours, c.expected) << int(c.mode);
  }
  // In a text attribute the low four bits are the foreground and the high ones the background:
  // normal, bright and reversed text, which can be told apart without colour.
  EXPECT_EQ(kMonochromeColours.receiveColour, 0x07);
  EXPECT_EQ(kMonochromeColours.transmitColour, 0x0F);
  EXPECT_EQ(kMonochromeColours.borderColour, 0x70);
}

TEST_F(FakeMachineTest, VideoAccessAndSnowSettingsChooseTheOutputPath) {
  struct Case {
    char videoAccess, cgaSnow;
    bool directVideo, checkSnow;
  };
  // Capital and small "r" both select direct output, and so does "x"; "B" turns it off. Snow
  // checking accepts "y" as well as "j".
  for (const Case& c : {Case{'r', 'n', true, false}, Case{'R', 'y', true, true},
                        Case{'x', 'j', true, true}, Case{'B', 'n', false, false}}) {
    settings.videoAccess = c.videoAccess;
    settings.cgaSnow = c.cgaSnow;
    ApplyTextMode();
    EXPECT_EQ(platform::console.directVideo, c.directVideo) << c.videoAccess;
    EXPECT_EQ(platform::console.checkSnow, c.checkSnow) << c.cgaSnow;
  }
}

}  // namespace
