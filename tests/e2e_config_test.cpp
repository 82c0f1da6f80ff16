// The built program in tmux against pk232sim with a hand-written TELVARA.CFG: its
// commands, calls and colours at start, ALT-C and a save, and a missing port at start
// with the installation screen and the way out of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config_lines.h"
#include "fake_machine.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

// COM1 to the stand-in, short delays and display time, no alerts, yellow on blue for
// received text, the calls, and two controller commands.
std::vector<std::string> ConfigLines() {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[15] = "100";
  lines[16] = "2";
  lines[17] = "5";
  lines[19] = "n";
  lines[21] = "30";
  lines[33] = "DL1ABC";
  lines[34] = "DABC";
  lines.push_back("MAXFRAME 2");
  lines.push_back("XFLOW OFF");
  return lines;
}

class ConfigEndToEnd : public ::testing::Test {
 protected:
  // The program in the stand-in's folder, with the file written there first (as LF
  // lines, as a Linux editor writes them).
  void Start(const std::vector<std::string>& env) {
    std::ofstream(sim->Dir() + "/TELVARA.CFG", std::ios::binary) << Joined(ConfigLines(), "\n");
    std::vector<std::string> all = env;
    all.push_back("TELVARA_SPEAKER=none");
    tmux = std::make_unique<TmuxSession>("cd " + ShellQuote(sim->Dir()) + " && " + kTelvara, all);
  }
  std::unique_ptr<SimProcess> sim = std::make_unique<SimProcess>();
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(ConfigEndToEnd, TheFilesCommandsCallsAndColoursAreInForceAtStart) {
  Start({"TELVARA_COM1=" + sim->LinkPath()});
  ASSERT_TRUE(sim->WaitReceived(Frame("OOP") + Frame("OOP"), 30000)) << sim->Received();
  const std::string got = sim->Received();
  EXPECT_NE(got.find("restart\rMAXFRAME 2\rXFLOW OFF\rDAY "), std::string::npos) << got;
  EXPECT_NE(got.find("Mycall DL1ABC\rMys DABC\r"), std::string::npos) << got;

  // After the start the saved colours are in force: the partner's text in yellow on blue.
  sim->Control("connect DL9XYZ");
  ASSERT_TRUE(tmux->WaitFor(
      [](const std::vector<std::string>& rows) {
        for (int r = 1; r < 17; ++r) {
          if (rows[r].find("DL9XYZ") != std::string::npos) return true;
        }
        return false;
      },
      20000));
  const std::string coloured = tmux->ScreenWithAttributes();
  EXPECT_NE(coloured.find("\x1b[93m\x1b[44m"), std::string::npos) << coloured;
}

// ALT-C changes the call, and the save writes the file as it was read with only the
// call changed.
TEST_F(ConfigEndToEnd, AltCChangesTheCallAndTheSaveKeepsTheRest) {
  Start({"TELVARA_COM1=" + sim->LinkPath()});
  ASSERT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 30000)) << sim->Received();
  tmux->SendKeys({"M-c"});
  ASSERT_TRUE(tmux->WaitForText("Installation of new parameters"));
  // The title stands before the rest of the screen is drawn.
  ASSERT_TRUE(tmux->WaitFor(RowShows(17, "x DL1ABC")));
  tmux->SendKeys({"x"});
  ASSERT_TRUE(tmux->WaitForText("Your Call  <DL1ABC>?"));
  tmux->SendKeys({"-l", "dl2xyz"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitForText("x DL2XYZ"));
  tmux->SendKeys({"p"});
  ASSERT_TRUE(tmux->WaitForText("The configuration of the programm is saved in TELVARA.CFG!"));
  std::vector<std::string> expected = ConfigLines();
  expected[33] = "DL2XYZ";
  EXPECT_EQ(FileBytes(sim->Dir() + "/TELVARA.CFG"), Joined(expected));
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitForText("Commands & Transmit"));
  EXPECT_TRUE(tmux->Running());
}

// COM1 is missing: the installation screen comes at once. Esc asks to end, "n" comes
// back; COM2 (the stand-in) is chosen, its device shows as present, and Esc goes on.
TEST_F(ConfigEndToEnd, AMissingPortLeadsToTheInstallationScreenAndAPresentOneGoesOn) {
  Start({"TELVARA_COM1=" + sim->Dir() + "/no-such-device", "TELVARA_COM2=" + sim->LinkPath()});
  ASSERT_TRUE(tmux->WaitForText("Installation of new parameters", 20000));
  // The title stands before the rest of the screen is drawn.
  ASSERT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return RowShows(24, "ERROR: COM1 not installed !")(rows) &&
           RowShows(18, "no such device")(rows);
  })) << tmux->Screen()[18];
  const std::string device = tmux->Screen()[18];
  EXPECT_EQ(ColumnOf(device, "COM1: /tmp/"), 4) << device;
  EXPECT_NE(device.find("no such device"), std::string::npos) << device;
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitForText("PLease confirm  Y or N :"));
  tmux->SendKeys({"n"});
  ASSERT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return rows[11].find("PLease confirm") == std::string::npos;
  }));
  tmux->SendKeys({"e"});
  ASSERT_TRUE(tmux->WaitForText("COM-Port (1-4)  <1>?"));
  tmux->SendKeys({"2", "Enter"});
  ASSERT_TRUE(tmux->WaitForText("present"));
  EXPECT_NE(tmux->Screen()[18].find("COM2: /dev/pts/"), std::string::npos);
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(sim->WaitReceived("*\rrestart\rMAXFRAME 2\rXFLOW OFF\rDAY ", 30000))
      << sim->Received();
  ASSERT_TRUE(sim->WaitReceived("host on\r", 30000));
  EXPECT_TRUE(tmux->WaitForText("PK-232"));
  EXPECT_TRUE(tmux->Running());
}

// With no port at all, "y" to the question ends the program and gives the terminal back.
TEST_F(ConfigEndToEnd, WithNoPortEscAndYesEndTheProgram) {
  Start({"TELVARA_COM1=" + sim->Dir() + "/no-such-device"});
  ASSERT_TRUE(tmux->WaitForText("Installation of new parameters", 20000));
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitForText("PLease confirm  Y or N :"));
  tmux->SendKeys({"y"});
  ASSERT_TRUE(tmux->WaitFor([&](const std::vector<std::string>&) { return !tmux->Running(); }));
  EXPECT_EQ(sim->Received(), "");
}

}  // namespace
