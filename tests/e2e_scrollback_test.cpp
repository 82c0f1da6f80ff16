// Scrollback and capture in tmux against pk232sim: a contact captured with ALT-F holds
// byte for byte what the stand-in sent, and the viewer pages over more than a screenful,
// saves, and gives back the receive pane as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "e2e_wait.h"
#include "received_bytes.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

using Rows = std::vector<std::string>;

// The lines of the text, without their CR LF.
std::vector<std::string> LinesOf(const std::string& sent) {
  // Relies on each line ending in CR LF: getline takes the LF, and the last character dropped is
  // the CR.
  std::vector<std::string> lines;
  std::istringstream in(AsReceived(sent));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line.substr(0, line.size() - 1));
  return lines;
}

class ScrollbackEndToEnd : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& simOptions) {
    sim = std::make_unique<SimProcess>(simOptions);
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none"});
    ASSERT_TRUE(tmux->PassBanner());
    ASSERT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 30000)) << sim->Received();
  }
  // Waits until the receive pane shows text on one of its rows.
  bool WaitPaneShows(const std::string& text) const {
    return tmux->WaitFor(
        [&](const Rows& rows) {
          for (size_t r = 1; r < 17; ++r) {
            if (rows[r].find(text) != std::string::npos) return true;
          }
          return false;
        },
        20000);
  }
  // Types a file name into the box that asks for one.
  void AnswerFileName(const std::string& name) const {
    ASSERT_TRUE(tmux->WaitForText("Name of receive file (Return = None):"));
    tmux->SendKeys({"-l", name});
    tmux->SendKeys({"Enter"});
  }
  // Rows 2 to 17 show these lines from column 2 on, the first on row first.
  static bool TextAreaShows(const Rows& rows, const std::vector<std::string>& lines, int first) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (ColumnOf(rows[size_t(first - 1) + i], "\xE2\x95\x91" + lines[i] + " ") != 1) return false;
    }
    return true;
  }
  bool ScreenHolds(const std::string& text) const {
    for (const std::string& row : tmux->Screen()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(ScrollbackEndToEnd, AContactCapturedWithAltFIsWhatTheStandInSent) {
  Start({"--connect-delay", "500", "--line-interval", "200", "--over-delay", "200"});
  tmux->SendKeys({"M-f"});
  AnswerFileName("qso.txt");
  ASSERT_TRUE(tmux->WaitForText("Receive file opened!  END with ALT-F !!"));
  ASSERT_TRUE(tmux->WaitFor(
      [](const Rows& rows) { return ColumnOf(rows[24], "   Receive file OPEN   ") == 55; }));
  sim->Control("connect DL1ABC");
  // The partner's turn ends with its "KN" line, and nothing follows until it is handed
  // back.
  ASSERT_TRUE(WaitPaneShows("de DL1ABC KN"));
  tmux->SendKeys({"M-f"});
  ASSERT_TRUE(tmux->WaitForText("Receive file is closed!!"));
  ASSERT_TRUE(tmux->WaitFor(StatusShows("9600Bd")));
  const std::string sent = sim->SentText();
  EXPECT_EQ(FileContents(sim->Dir() + "/QSO.TXT"), AsReceived(sent));
}

TEST_F(ScrollbackEndToEnd, ViewerPagesOverMoreThanAScreenfulSavesAndGivesThePaneBack) {
  Start({"--monitor-interval", "100"});
  tmux->SendKeys({"F6"});
  ASSERT_TRUE(tmux->WaitFor(StatusShows("  LISTEN "), 20000));
  ASSERT_TRUE(WaitUntil([&] { return LinesOf(sim->SentText()).size() >= 40; }, 60000));
  tmux->SendKeys({"F6"});
  // The stand-in leaves listening before it answers the poll that shows standby: no
  // line is heard after.
  ASSERT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 20000));
  const std::vector<std::string> lines = LinesOf(sim->SentText());
  const size_t n = lines.size();
  ASSERT_TRUE(WaitPaneShows(lines.back()));
  const auto last = [&](size_t from, size_t count) {
    return std::vector<std::string>(lines.end() - long(from), lines.end() - long(from - count));
  };
  const Rows before = tmux->Screen();

  tmux->SendKeys({"M-b"});
  ASSERT_TRUE(tmux->WaitForText("Scroll back buffer:  ALT-E=END"));
  ASSERT_TRUE(tmux->WaitFor([&](const Rows& r) { return TextAreaShows(r, last(15, 15), 2); }));
  tmux->SendKeys({"PageUp"});
  EXPECT_TRUE(tmux->WaitFor([&](const Rows& r) { return TextAreaShows(r, last(31, 16), 2); }));
  tmux->SendKeys({"Up"});
  EXPECT_TRUE(tmux->WaitFor([&](const Rows& r) { return TextAreaShows(r, last(32, 16), 2); }));
  tmux->SendKeys({"Home"});
  EXPECT_TRUE(tmux->WaitForText("Top of Scrollback buffer!"));
  EXPECT_TRUE(tmux->WaitFor([&](const Rows& r) {
    return TextAreaShows(r, std::vector<std::string>(lines.begin(), lines.begin() + 16), 2);
  }));
  // Keys pressed while a message holds are dropped with it.
  const auto shows = [&](const std::string& text) {
    return [&, text] { return ScreenHolds(text); };
  };
  EXPECT_TRUE(tmux->PressUntil({"End"}, shows("Bottom of the Scrollback buffer!")));
  EXPECT_TRUE(tmux->WaitFor([&](const Rows& r) { return TextAreaShows(r, last(15, 15), 2); }));

  ASSERT_TRUE(tmux->PressUntil({"M-f"}, shows("Name of receive file (Return = None):")));
  AnswerFileName("sb.txt");
  ASSERT_TRUE(tmux->WaitForText("Please wait"));
  ASSERT_TRUE(tmux->WaitForText("Receive file is closed!!"));
  EXPECT_EQ(FileContents(sim->Dir() + "/SB.TXT"), AsReceived(sim->SentText()));
  // The closing message holds, and then the close waits once more: keys meanwhile are
  // dropped. A line up (or more) shows that the viewer takes keys again.
  ASSERT_TRUE(tmux->PressUntil({"Up"}, [&] {
    const Rows rows = tmux->Screen();
    for (size_t from = 16; from <= n; ++from) {
      if (TextAreaShows(rows, last(from, 16), 2)) return true;
    }
    return false;
  }));

  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(
      tmux->WaitFor([](const Rows& r) { return r[0].find("Scroll back") == std::string::npos; }));
  ASSERT_TRUE(tmux->WaitFor(StatusShows("TELVARA 1.15")));
  const Rows after = tmux->Screen();
  for (size_t r = 1; r < 25; ++r) EXPECT_EQ(after[r], before[r]) << "row " << r + 1;
  EXPECT_GE(n, 40u);
}

}  // namespace
