// The installed program's first day in tmux against pk232sim: started in a folder
// without TELVARA.CFG, it makes its station folder in the data home, asks for the call
// there, saves TELVARA.CFG in it and goes on to the controller; a folder that holds a
// TELVARA.CFG keeps the program in it. "Installed" is a copy of the program outside
// the folder it was built in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

struct Home {
  Home() {
    char pattern[] = "/tmp/telvara-home-XXXXXX";
    path = mkdtemp(pattern);
    std::filesystem::create_directories(path + "/bin");
    std::filesystem::create_directories(path + "/radio");
    std::filesystem::copy_file(TELVARA_BINARY, path + "/bin/telvara");
  }
  ~Home() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

TEST(FirstDayEndToEnd, TheInstalledProgramAsksForTheCallInItsDataHomeFolder) {
  const Home home;
  SimProcess sim;
  TmuxSession tmux(
      "cd " + ShellQuote(home.path + "/radio") + " && " + home.path + "/bin/telvara -d " +
          ShellQuote(sim.LinkPath()),
      {"HOME=" + home.path, "XDG_DATA_HOME=" + home.path + "/data", "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(tmux.WaitForText("Your Call", 20000));
  tmux.SendKeys({"-l", "dl1abc"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Your Selcall  <DABC>"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();
  const std::string cfg = FileText(home.path + "/data/telvara/TELVARA.CFG");
  EXPECT_NE(cfg.find("\r\nDL1ABC\r\nDABC\r\n"), std::string::npos) << cfg;
  EXPECT_NE(sim.Received().find("Mycall DL1ABC"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.path + "/radio/TELVARA.CFG"));
  tmux.SendKeys({"M-x"});
  tmux.SendKeys({"-l", "Y"});
}

TEST(FirstDayEndToEnd, AFolderWithItsOwnCfgKeepsTheProgram) {
  const Home home;
  SimProcess sim;
  {  // the first start writes a TELVARA.CFG, which then moves into the current folder
    TmuxSession first(home.path + "/bin/telvara -C " + ShellQuote(home.path + "/radio") + " -d " +
                          ShellQuote(sim.LinkPath()),
                      {"HOME=" + home.path, "TELVARA_SPEAKER=none"});
    ASSERT_TRUE(first.WaitForText("Your Call", 20000));
    first.SendKeys({"-l", "oe3xyz"});
    first.SendKeys({"Enter"});
    first.SendKeys({"Enter"});
    ASSERT_TRUE(first.WaitFor(StatusShows("   STB   "), 30000));
    first.SendKeys({"M-x"});
    first.SendKeys({"-l", "Y"});
    ASSERT_TRUE(first.WaitFor([&](const auto&) { return !first.Running(); }, 20000));
  }
  ASSERT_TRUE(std::filesystem::exists(home.path + "/radio/TELVARA.CFG"));
  TmuxSession tmux("cd " + ShellQuote(home.path + "/radio") + " && " + home.path +
                       "/bin/telvara -d " + ShellQuote(sim.LinkPath()),
                   {"HOME=" + home.path, "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();
  EXPECT_FALSE(std::filesystem::exists(home.path + "/.local/share/telvara"));
  tmux.SendKeys({"M-x"});
  tmux.SendKeys({"-l", "Y"});
}

}  // namespace
