// Two stations without a radio: two programs in tmux, each with its own station folder,
// call and stand-in, the stand-ins linked on one channel. A calls B in PACTOR, the text
// typed at A shows at B and B's answer at A after the changeover, a file sent from A
// arrives whole in B's receive file, and both logbooks name the other station. The air
// runs at 200 characters a second to keep the test short; the modes' own rates are the
// unit tests'.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "config_lines.h"
#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

// A station folder's TELVARA.CFG: the built-in settings with the station's call and
// SELCALL, and no pause between the characters sent.
void WriteStationConfig(const std::string& dir, const std::string& call,
                        const std::string& selcall) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[16] = "0";  // pause after each character
  lines[17] = "0";  // and after each line
  lines[33] = call;
  lines[34] = selcall;
  std::ofstream(dir + "/TELVARA.CFG", std::ios::binary) << Joined(lines);
}

struct PracticeStation {
  PracticeStation(const std::vector<std::string>& channel, const std::string& call,
                  const std::string& selcall) {
    std::vector<std::string> options{"--air-rate", "200", "--connect-delay", "500",
                                     "--over-delay", "300"};
    options.insert(options.end(), channel.begin(), channel.end());
    sim = std::make_unique<SimProcess>(options);
    WriteStationConfig(sim->Dir(), call, selcall);
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara + " -d " + ShellQuote(sim->LinkPath()),
        std::vector<std::string>{"TELVARA_SPEAKER=none"});
  }
  bool StatusHolds(const std::string& a, const std::string& b, int timeoutMs = 20000) const {
    return tmux->WaitFor(
        [&](const std::vector<std::string>& rows) {
          return StatusShows(a)(rows) && StatusShows(b)(rows);
        },
        timeoutMs);
  }
  // The receive pane, rows 1 to 16.
  bool ReceivePaneShows(const std::string& text) const {
    return tmux->WaitFor([&](const std::vector<std::string>& rows) {
      for (size_t row = 1; row < 17 && row < rows.size(); ++row) {
        if (rows[row].find(text) != std::string::npos) return true;
      }
      return false;
    });
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

TEST(PracticeEndToEnd, TwoStationsHoldAPactorContactAndLogIt) {
  char pattern[] = "/tmp/telvara-channel-XXXXXX";
  const std::string channelDir = mkdtemp(pattern);
  const std::string channel = channelDir + "/channel";
  PracticeStation a({"--peer-listen", channel}, "DL1ABC", "DLAB");
  PracticeStation b({"--peer", channel}, "DL2BBB", "DLBB");
  ASSERT_TRUE(a.tmux->WaitFor(StatusShows("   STB   "), 30000)) << a.sim->Received();
  ASSERT_TRUE(b.tmux->WaitFor(StatusShows("   STB   "), 30000)) << b.sim->Received();

  b.tmux->SendKeys({"M-f"});
  ASSERT_TRUE(b.tmux->WaitForText("Name of receive file"));
  b.tmux->SendKeys({"-l", "CAPTURE.TXT"});
  b.tmux->SendKeys({"Enter"});
  ASSERT_TRUE(b.tmux->WaitFor(StatusShows("Receive file OPEN")));

  a.tmux->SendKeys({"F5"});
  ASSERT_TRUE(a.tmux->WaitForText("Connect to:"));
  a.tmux->SendKeys({"-l", "dl2bbb"});
  a.tmux->SendKeys({"Enter"});
  ASSERT_TRUE(a.StatusHolds(" CONNECT ", " DL2BBB"));
  ASSERT_TRUE(b.StatusHolds(" CONNECT ", " DL1ABC"));

  a.tmux->SendKeys({"-l", "hello from a"});
  a.tmux->SendKeys({"Enter"});
  ASSERT_TRUE(b.ReceivePaneShows("hello from a"));
  a.tmux->SendKeys({"End"});
  ASSERT_TRUE(b.tmux->WaitFor(StatusShows(" TRANS ")));
  b.tmux->SendKeys({"-l", "answer from b"});
  b.tmux->SendKeys({"Enter"});
  ASSERT_TRUE(a.ReceivePaneShows("answer from b"));
  b.tmux->SendKeys({"End"});

  std::string file;
  for (int line = 1; file.size() < 2000; ++line) {
    file += "line " + std::to_string(line) + " of the file sent from DL1ABC to DL2BBB\r\n";
  }
  std::ofstream(a.sim->Dir() + "/qso.txt", std::ios::binary) << file;
  // The link must be A's again before its file can go.
  ASSERT_TRUE(a.tmux->WaitFor(StatusShows(" TRANS ")));
  a.tmux->SendKeys({"M-s"});
  ASSERT_TRUE(a.tmux->WaitForText("File name to transmit"));
  a.tmux->SendKeys({"-l", "qso.txt"});
  a.tmux->SendKeys({"Enter"});
  // Line ends go on the air as CR; the receive file keeps what came.
  const std::string lastLine = file.substr(file.rfind("line ", file.size() - 3));
  ASSERT_TRUE(WaitFileHolds(b.sim->Dir() + "/CAPTURE.TXT",
                            lastLine.substr(0, lastLine.size() - 2), 90000))
      << FileText(b.sim->Dir() + "/CAPTURE.TXT");
  a.tmux->SendKeys({"F2"});
  ASSERT_TRUE(a.tmux->WaitFor(StatusShows("   STB   "), 20000));
  ASSERT_TRUE(b.tmux->WaitFor(StatusShows("   STB   "), 20000));
  b.tmux->SendKeys({"M-f"});  // closes the receive file
  ASSERT_TRUE(b.tmux->WaitFor(
      [](const std::vector<std::string>& rows) {
        return rows[24].find("Receive file OPEN") == std::string::npos;
      }));
  // Every line whole and in order; the line ends are the receive file's own.
  const auto lines = [](const std::string& text) {
    std::string joined;
    for (char c : text) joined += c == '\r' || c == '\n' ? '|' : c;
    while (joined.find("||") != std::string::npos) joined.replace(joined.find("||"), 2, "|");
    return joined;
  };
  const std::string captured = FileText(b.sim->Dir() + "/CAPTURE.TXT");
  EXPECT_NE(lines(captured).find(lines(file)), std::string::npos) << captured;

  for (auto [station, other] : {std::pair{&a, "DL2BBB"}, std::pair{&b, "DL1ABC"}}) {
    const std::string dir = station->sim->Dir();
    ASSERT_TRUE(WaitFileHolds(dir + "/TELVARA.LOG", "\r\n", 30000)) << other;
    EXPECT_TRUE(FileText(dir + "/TELVARA.LOG").starts_with(std::string(other) + "    P  "))
        << FileText(dir + "/TELVARA.LOG");
    EXPECT_NE(FileText(dir + "/TELVARA.ADI").find("<CALL:6>" + std::string(other)),
              std::string::npos)
        << FileText(dir + "/TELVARA.ADI");
  }
  std::filesystem::remove_all(channelDir);
}

}  // namespace
