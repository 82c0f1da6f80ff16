// Built-in defaults, the choice of colour set and the screen settings they put in force.
#include "config/settings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config_lines.h"
#include "fake_machine.h"
#include "platform/pc/console.h"
#include "platform/pc/video.h"

namespace {

// The defaults step puts back the built-in value of every line a save writes, the
// port table, the colours and the calls excepted: a file read in full, then the
// defaults, saves as the built-in file with only those lines of the file.
TEST_F(FakeMachineTest, BuiltInDefaultsReplaceAFilesValuesButNotItsPortsColoursOrCalls) {
  const TempFolder dir;
  // Every line before the separator differs from the built-in file's.
  std::istringstream values(
      "2 1200 7 e 2  1000 5 744 7 1016 10 760 11  B y 500 3 7 8192 b 800  "
      "7 15 112 112 112 7 112 7 112  VI ON OFF DL1ABC DABC");
  std::vector<std::string> file = DefaultConfigLines();
  std::string value;
  for (size_t line = 0; values >> value; ++line) file[line] = value;
  PutFile("TELVARA.CFG", Joined(file));
  ASSERT_TRUE(LoadConfiguration());
  SetBuiltInDefaults();
  SaveConfiguration();
  std::vector<std::string> expected = DefaultConfigLines();
  for (size_t kept : {5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 23, 24, 25, 26, 27, 28, 29, 33, 34}) {
    expected[kept] = file[kept];
  }
  EXPECT_EQ(FileBytes("TELVARA.CFG"), Joined(expected));
}

TEST_F(FakeMachineTest, DefaultColoursFollowTheVideoMode) {
  struct Case {
    uint8_t mode;
    ColourSet expected;
  };
  for (const Case& c :
       {Case{platform::kModeCo80, kColourColours}, Case{platform::kModeMono, kMonochromeColours},
        Case{platform::kModeBw80, kMonochromeColours}}) {
    platform::console.lastMode = c.mode;
    platform::TextMode(c.mode);
    SetDefaultColours();
    EXPECT_EQ(colours, c.expected) << int(c.mode);
  }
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
