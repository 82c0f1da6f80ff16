// A file at the pace of the air, in tmux against pk232sim: connected in PACTOR, ALT-S
// sends 4096 bytes to the simulated partner while the air takes 300 characters a
// second, fewer than the line brings; each chunk goes only after the controller has
// acknowledged the one before, the status line shows the progress, and the partner
// has the whole file.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "config_lines.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

// 64 lines of 64 bytes with their CR LF, short of the transmit pane's word wrap.
std::string NumberedLines() {
  std::string text;
  for (int i = 1; i <= 64; ++i) {
    const std::string number = std::to_string(1000 + i).substr(1);
    text += "LINE " + number + " " + std::string(53, char('a' + i % 26)) + "\r\n";
  }
  return text;
}

// The progress item from column 55 of the status line, empty when it is not shown.
std::string ProgressShown(const std::vector<std::string>& rows) {
  const size_t at = rows[24].find(" TX ");
  return at == std::string::npos ? "" : rows[24].substr(at, 22);
}

TEST(FilePaceEndToEnd, AFileGoesChunkByChunkAsTheControllerAcknowledges) {
  SimProcess sim({"--connect-delay", "500", "--air-rate", "300"});
  std::vector<std::string> config = DefaultConfigLines();
  config[16] = "1";  // charDelay: the line brings a chunk in a fifth of a second
  config[17] = "2";  // lineDelay
  config[33] = "DL1ABC";  // a station identifies before it calls
  std::ofstream(sim.Dir() + "/TELVARA.CFG", std::ios::binary) << Joined(config, "\n");
  const std::string text = NumberedLines();
  std::ofstream(sim.Dir() + "/lines.txt", std::ios::binary) << text;
  TmuxSession tmux("cd " + ShellQuote(sim.Dir()) + " && " + kTelvara,
                   {"TELVARA_COM1=" + sim.LinkPath(), "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();

  tmux.SendKeys({"F5"});
  ASSERT_TRUE(tmux.WaitForText("Connect to:"));
  tmux.SendKeys({"-l", "dk5xy"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor(
      [](const std::vector<std::string>& rows) {
        return StatusShows(" CONNECT ")(rows) && StatusShows(" TRANS ")(rows);
      },
      20000));
  // A typed word is acknowledged: the controller is one that acknowledges.
  tmux.SendKeys({"-l", "de "});
  ASSERT_TRUE(tmux.WaitFor(
      [&](const std::vector<std::string>&) { return sim.AiredText() == "de "; }, 15000))
      << sim.Received();

  tmux.SendKeys({"M-s"});
  ASSERT_TRUE(tmux.WaitForText("File name to transmit or RETURN for None:"));
  tmux.SendKeys({"-l", "lines.txt"});
  tmux.SendKeys({"Enter"});
  // The progress goes on while the file does.
  std::set<std::string> progress;
  ASSERT_TRUE(tmux.WaitFor(
      [&](const std::vector<std::string>& rows) {
        const std::string shown = ProgressShown(rows);
        if (!shown.empty()) progress.insert(shown);
        return rows[24].find("End of reading file: LINES.TXT !") != std::string::npos;
      },
      60000))
      << sim.Received();
  EXPECT_GE(progress.size(), 3u);
  for (const std::string& shown : progress) EXPECT_NE(shown.find("/4096 "), std::string::npos);

  // From the file's WORDOUT-off frame on (the start sends one too), each chunk was taken
  // only after the acknowledgement of the one before it: 4096 bytes in chunks of 79 (an
  // LF is taken but not sent).
  size_t chunks = 0, acks = 0;
  bool sending = false;
  for (const std::string& line : sim.Transcript()) {
    if (line.find(" RF O \"WON\"") != std::string::npos) {
      sending = true;
      chunks = acks = 0;
    } else if (sending && line.find(" RF SP ") != std::string::npos) {
      ASSERT_GE(acks, chunks) << line;
      ++chunks;
    } else if (sending && line.find(" TX _ \"XX\\x00\"") != std::string::npos) {
      ++acks;
    }
  }
  EXPECT_EQ(chunks, (text.size() + 78) / 79);
  EXPECT_EQ(acks, chunks);

  // The partner has the whole file, each line end a CR.
  std::string aired;
  for (char c : text) {
    if (c != '\n') aired += c;
  }
  EXPECT_TRUE(tmux.WaitFor(
      [&](const std::vector<std::string>&) { return sim.AiredText().size() >= 3 + aired.size(); },
      30000));
  EXPECT_EQ(sim.AiredText(), "de " + aired);
  // The progress gone, the serial settings are back.
  EXPECT_TRUE(tmux.WaitFor(StatusShows("9600Bd")));
}

}  // namespace
