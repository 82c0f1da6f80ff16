// The logbook of a real contact in tmux against pk232sim: the call from the link, the
// ALT-I text, the line in TELVARA.LOG in local time and the record in TELVARA.ADI in
// UTC (the program runs three hours east of UTC), and ALT-L showing the logbook. The
// program is started as the README shows it: telvara -d DEVICE.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "config_lines.h"
#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

TEST(LogbookEndToEnd, ContactWithAltITextEndsInALogLineAndAnAdifRecord) {
  SimProcess sim({"--connect-delay", "500", "--line-interval", "200", "--over-delay", "200"});
  PutStationConfig(sim.Dir());
  // The device and the speaker from the command line, over the environment's.
  TmuxSession tmux(
      "cd " + ShellQuote(sim.Dir()) + " && " + kTelvara + " -d " + ShellQuote(sim.LinkPath()) +
          " --speaker none",
      {"TELVARA_COM1=/dev/telvara-no-such-device", "TELVARA_SPEAKER=alsa", "TZ=XST-03:00"});
  ASSERT_TRUE(tmux.PassBanner());
  ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();
  tmux.SendKeys({"F5"});
  ASSERT_TRUE(tmux.WaitForText("Connect to:"));
  tmux.SendKeys({"-l", "dk5xy"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor(StatusShows(" CONNECT "), 20000));
  const std::string log = sim.Dir() + "/TELVARA.LOG";
  ASSERT_TRUE(WaitFileHolds(log, "DK5XY     P  "));

  tmux.SendKeys({"M-i"});
  ASSERT_TRUE(tmux.WaitForText("Log info:"));
  tmux.SendKeys({"-l", "name hans"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& rows) {
    return rows[10].find("Log info:") == std::string::npos;
  }));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 20000));
  ASSERT_TRUE(WaitFileHolds(log, "\r\n"));

  std::smatch line;
  const std::string logText = FileText(log);
  ASSERT_TRUE(std::regex_match(logText, line,
                               std::regex(R"(DK5XY     P  \d\d\.\d\d\.\d{4}  (\d\d):(\d\d))"
                                          R"(\.\.\.\d\d:\d\d  NAME HANS\r\n)")))
      << logText;
  const std::string adi = FileText(sim.Dir() + "/TELVARA.ADI");
  std::smatch record;
  ASSERT_TRUE(std::regex_search(
      adi, record,
      std::regex(
          R"(<CALL:5>DK5XY <QSO_DATE:8>\d{8} <TIME_ON:6>(\d\d)(\d\d)\d\d )"
          R"(<QSO_DATE_OFF:8>\d{8} <TIME_OFF:6>\d{6} <MODE:3>PAC <COMMENT:9>NAME HANS )"
          R"(<STATION_CALLSIGN:6>DL1ABC <EOR>)")))
      << adi;
  // The UTC start is read just after the local clock text of the same poll.
  const int utcMinute = std::stoi(record[1]) * 60 + std::stoi(record[2]);
  const int localMinute = std::stoi(line[1]) * 60 + std::stoi(line[2]);
  EXPECT_LE((utcMinute + 3 * 60 - localMinute + 24 * 60) % (24 * 60), 1);

  tmux.SendKeys({"M-l"});
  ASSERT_TRUE(tmux.WaitFor([](const std::vector<std::string>& rows) {
    return rows[24].find("Logbook from disk   Alt-F=Find   Esc=Exit") != std::string::npos &&
           rows[2].find("DK5XY     P  ") != std::string::npos &&
           rows[2].find("NAME HANS") != std::string::npos;
  })) << tmux.Screen()[2];
  tmux.SendKeys({"Escape"});
  EXPECT_TRUE(tmux.WaitFor(StatusShows("   STB   ")));
}

}  // namespace
