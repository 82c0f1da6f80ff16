// Viewing and printing in tmux against pk232sim: ALT-V of a file named in lower case
// pages through it and gives the terminal screen back; ALT-P sends a file to LPT1 as
// it stands, to a file and to a print command that takes the job on its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

using Rows = std::vector<std::string>;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// 30 lines, each ended by CR LF.
std::string Notes() {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "note " + std::to_string(100 + i) + " 73\r\n";
  return text;
}

class ViewerPrintEndToEnd : public ::testing::Test {
 protected:
  void Start(const std::string& lpt1) {
    sim = std::make_unique<SimProcess>();
    std::ofstream(sim->Dir() + "/notes.txt", std::ios::binary) << Notes();
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none",
                                 "TELVARA_LPT1=" + lpt1});
    ASSERT_TRUE(tmux->PassBanner());
    ASSERT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 30000)) << sim->Received();
  }
  // ALT-P with the name typed in the box; waits until the job is ready.
  void PrintNotes() {
    tmux->SendKeys({"M-p"});
    ASSERT_TRUE(tmux->WaitForText("File to print or RETURN for none:"));
    tmux->SendKeys({"-l", "notes.txt"});
    tmux->SendKeys({"Enter"});
    ASSERT_TRUE(tmux->WaitForText("Printing of file: NOTES.TXT is ready !"));
    EXPECT_TRUE(tmux->WaitFor(StatusShows("   STB   ")));
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(ViewerPrintEndToEnd, AltVViewsALowerCaseNameAndGivesTheScreenBack) {
  Start("lpt1.out");
  const Rows terminal = tmux->Screen();
  tmux->SendKeys({"M-v"});
  ASSERT_TRUE(tmux->WaitForText("VIEW-File or RETURN for None:"));
  tmux->SendKeys({"-l", "notes.txt"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitFor(RowShows(22, "note 121 73"))) << tmux->Screen()[22];
  Rows page = tmux->Screen();
  EXPECT_EQ(ColumnOf(page[2], "note 101 73"), 2);
  EXPECT_EQ(ColumnOf(page[23], "File-Viewer PageDown=Next page"), 2);
  EXPECT_EQ(page[11].find("VIEW-File"), std::string::npos);  // the box is gone

  tmux->SendKeys({"Down"});
  ASSERT_TRUE(tmux->WaitFor(RowShows(22, "note 122 73")));
  tmux->SendKeys({"PageDown"});
  ASSERT_TRUE(tmux->WaitForText("End of the file: " + sim->Dir() + "/notes.txt"));
  EXPECT_TRUE(tmux->WaitFor(RowShows(9, "note 130 73")));
  // Keys typed in the half second after the end message are dropped; the terminal
  // takes no PageDown.
  // The panes as they were (the clock on the top edge may have moved on).
  ASSERT_TRUE(tmux->PressUntil({"PageDown"}, [&] {
    const Rows rows = tmux->Screen();
    return std::equal(rows.begin() + 1, rows.begin() + 24, terminal.begin() + 1);
  }));
}

TEST_F(ViewerPrintEndToEnd, AltPPrintsToAFile) {
  Start("lpt1.out");
  PrintNotes();
  EXPECT_EQ(Contents(sim->Dir() + "/lpt1.out"), Notes() + "\r\n\r");
}

TEST_F(ViewerPrintEndToEnd, AltPHandsTheJobToAPrintCommand) {
  Start("|tr a-z A-Z > spooled; echo job-done >> spooled");
  PrintNotes();
  std::string upper = Notes();
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Contents(sim->Dir() + "/spooled"), upper + "\r\n\rjob-done\n");
  PrintNotes();
  EXPECT_EQ(Contents(sim->Dir() + "/spooled"), upper + "\r\n\rjob-done\n");  // a new job
}

}  // namespace
