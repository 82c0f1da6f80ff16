// The disk logbook as the operator finds it on disk: the line of each contact written
// by the status poll, ALT-I's text, the entry completed at the program's end, the
// messages of a logbook that cannot be written, and the ADIF record of each entry.
#include "files/logbook.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adif_reader.h"
#include "config/settings.h"
#include "core/main_loop.h"
#include "core/program_end.h"
#include "fake_machine.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "link/status_decoder.h"
#include "platform/dos/exit.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/rig.h"
#include "platform/pc/timer.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/status_line.h"
#include "scripted_operator.h"
#include "serial/com_port.h"

namespace {

constexpr uint8_t kScanAltI = 23;
constexpr uint8_t kScanAltL = 38;

class LogbookTest : public TerminalTest {
 protected:
  void SetUp() override {
    // The end runs in a forked child that shares this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TerminalTest::SetUp();
    folder.emplace();
  }
  void TearDown() override {
    if (logbook.logEntryOpen) platform::Close(logbook.logFile);
    folder.reset();
    TerminalTest::TearDown();
  }
  // A status poll at the local time hhmm with the link in this state, as the answer to
  // the poll before it left it.
  static void PollAt(const char* hhmm, LinkState state, ModeFamily mode = 'P') {
    NoteWholeFrame();
    linkStatus.linkState = state;
    linkStatus.modeFamily = mode;
    statusState.timeNow = hhmm;
    StatusPoll();
  }
  static void Contact(const char* call, const char* from, const char* to, ModeFamily mode = 'P') {
    linkStatus.partnerCall = call;
    PollAt(from, LinkState::kConnected, mode);
    PollAt(to, LinkState::kStandby, mode);
  }
  static void PressAltI(const char* typed) {
    TypeKeys(typed);
    AskLogInfo();
  }

  std::optional<TempFolder> folder;
};

struct CallCase {
  const char* call;
  const char* line;
  int modeColumn;
};

class LogbookLineTest : public LogbookTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(LogbookLineTest, OneLinePerContactWithTheCallFilledToEightCharacters) {
  Contact(GetParam().call, "14:02", "14:31");
  const std::string text = FileBytes("TELVARA.LOG");
  EXPECT_EQ(text, std::string(GetParam().line) + "\r\n");
  EXPECT_EQ(text[size_t(GetParam().modeColumn - 1)], 'P');
  EXPECT_TRUE(linkStatus.partnerCall.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LogbookLineTest,
    ::testing::Values(CallCase{"DL1AB", "DL1AB     P  05.03.2026  14:02...14:31  ", 11},
                      CallCase{"DL1ABCDE", "DL1ABCDE  P  05.03.2026  14:02...14:31  ", 11},
                      CallCase{"DL1ABCDEFG", "DL1ABCDEFG  P  05.03.2026  14:02...14:31  ", 13}),
    [](const auto& info) { return std::to_string(std::string(info.param.call).size()) + "chars"; });

TEST_F(LogbookTest, TheFirstHalfIsOnDiskWhileTheContactLasts) {
  linkStatus.partnerCall = "OE3XYZ";
  PollAt("09:15", LinkState::kConnected, 'A');
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "OE3XYZ    A  05.03.2026  09:15");
  PollAt("09:16", LinkState::kListen, 'A');  // other states keep the entry open
  PollAt("09:17", LinkState::kConnected, 'A');
  PollAt("09:20", LinkState::kStandby, 'A');
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "OE3XYZ    A  05.03.2026  09:15...09:20  \r\n");
}

TEST_F(LogbookTest, EntriesAreAppendedAndAnUnendedLastLineIsEndedFirst) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", ""},
      {"OLD1      P  01.03.2026  10:00...10:05  \r\n",
       "OLD1      P  01.03.2026  10:00...10:05  \r\n"},
      {"HALF      P  01.03.2026  10:00", "HALF      P  01.03.2026  10:00\r\n"},
      {"UNIX LINE\n", "UNIX LINE\n"},
      {"DOS TEXT\r\n\x1a", "DOS TEXT\r\n"},
      {"CUT\x1a", "CUT\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    PutFile("TELVARA.LOG", c.before);
    Contact("G4KLM", "11:00", "11:10");
    EXPECT_EQ(FileBytes("TELVARA.LOG"),
              std::string(c.after) + "G4KLM     P  05.03.2026  11:00...11:10  \r\n");
  }
}

TEST_F(LogbookTest, NoCallNoEntryUntilAltKSetsOneAndDiskLogOffStopsOnlyNewEntries) {
  PollAt("12:00", LinkState::kConnected);
  EXPECT_FALSE(std::filesystem::exists("TELVARA.LOG"));
  linkStatus.partnerCall = "K1ABC";  // ALT-K during the contact
  PollAt("12:03", LinkState::kConnected);
  settings.diskLog = "OFF";
  PollAt("12:09", LinkState::kStandby);
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "K1ABC     P  05.03.2026  12:03...12:09  \r\n");
  Contact("K2XYZ", "12:20", "12:30");
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "K1ABC     P  05.03.2026  12:03...12:09  \r\n");
}

TEST_F(LogbookTest, TheEntryWaitsForAModeLetterAndKeepsAWholeInfoText) {
  linkStatus.partnerCall = "DL1AB";
  PollAt("09:00", LinkState::kConnected, 0);  // a status that named no mode
  EXPECT_FALSE(std::filesystem::exists("TELVARA.LOG"));
  PollAt("09:01", LinkState::kConnected, 'P');
  logbook.logInfo = std::string(255, 'X');
  PollAt("09:30", LinkState::kStandby);
  EXPECT_EQ(FileBytes("TELVARA.LOG"),
            "DL1AB     P  05.03.2026  09:01...09:30  " + std::string(255, 'X') + "\r\n");
}

TEST_F(LogbookTest, ControlBytesInCallOrInfoCannotBreakTheLine) {
  linkStatus.partnerCall =
      "DL1\x1a"
      "AB";
  PollAt("08:00", LinkState::kConnected);
  logbook.logInfo =
      "NAME\nHANS\x1a"
      "73";
  PollAt("08:05", LinkState::kStandby);
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "DL1 AB    P  05.03.2026  08:00...08:05  NAME HANS 73\r\n");
}

TEST_F(LogbookTest, AltIAsksForTheInfoTextThatEndsTheLine) {
  linkStatus.partnerCall = "DL1AB";
  PollAt("14:02", LinkState::kConnected);
  const std::vector<platform::Cell> before(platform::VideoCells().begin(),
                                           platform::VideoCells().end());
  const Place cursor = Cursor();
  {
    ScriptedOperator op({"Name hans\r"});
    AskLogInfo();
    EXPECT_EQ(op.SeenText(0, 11, 18, 32), "Log info:      ");
    EXPECT_EQ(op.SeenCell(0, 17, 10), (platform::Cell{0xC9, colours.inputColour}));
    EXPECT_EQ(op.SeenCell(0, 64, 12), (platform::Cell{0xBC, colours.inputColour}));
  }
  EXPECT_EQ(
      std::vector<platform::Cell>(platform::VideoCells().begin(), platform::VideoCells().end()),
      before);
  EXPECT_EQ(Cursor(), cursor);
  PressAltI("qth wien\r");  // replaces the first text
  PressAltI("\r");          // an empty answer keeps it
  PressAltI("\x1b");
  PollAt("14:31", LinkState::kStandby);
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "DL1AB     P  05.03.2026  14:02...14:31  QTH WIEN\r\n");
  EXPECT_TRUE(logbook.logInfo.empty());
}

TEST_F(LogbookTest, AltIOutsideAConnectionOrWithTheDiskLogOffOnlyTellsSo) {
  const struct {
    LinkState state;
    const char* diskLog;
  } cases[] = {{LinkState::kStandby, "ON"},
               {LinkState::kCalling, "ON"},
               {LinkState::kUnproto, "ON"},
               {LinkState::kConnected, "OFF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    linkStatus.linkState = c.state;
    settings.diskLog = c.diskLog;
    const size_t tones = Tones();
    PressAltI("TEXT\r");
    EXPECT_NE(RowText(25).find("Only when connected and disklog ON"), std::string::npos);
    EXPECT_EQ(Tones(), tones + 3);
    EXPECT_TRUE(logbook.logInfo.empty());
    while (platform::KeyPressed()) platform::ReadKey();
  }
}

TEST_F(LogbookTest, TheMainLoopTakesAltI) {
  linkStatus.partnerCall = "DL1AB";
  PollAt("14:02", LinkState::kConnected);
  TypeExtendedKey(kScanAltI);
  TypeKeys("RST 599\r");
  for (int i = 0; i < 3; ++i) RunPass();
  EXPECT_EQ(logbook.logInfo, "RST 599");
}

TEST_F(LogbookTest, AltLShowsTheLogbookUnderItsHeaderLineOnlyWithTheDiskLogOn) {
  PutFile("TELVARA.LOG", "DL1AB     P  05.03.2026  14:02...14:31  QTH WIEN\r\n");
  TransmitPaneWriteText("CQ CQ DE OE1XYZ");  // the pane must not scroll under the header
  const std::vector<platform::Cell> before(platform::VideoCells().begin(),
                                           platform::VideoCells().end());
  settings.diskLog = "OFF";
  TypeKeys("x");
  ViewLogbook();
  EXPECT_TRUE(platform::KeyPressed());  // nothing was asked
  platform::ReadKey();
  EXPECT_EQ(
      std::vector<platform::Cell>(platform::VideoCells().begin(), platform::VideoCells().end()),
      before);

  settings.diskLog = "ON";
  TypeExtendedKey(kScanAltL);
  ScriptedOperator op({"\x1b"});
  RunPass();
  EXPECT_EQ(op.SeenText(0, 25, 2, 79),
            "                Logbook from disk   Alt-F=Find   Esc=Exit                     ");
  EXPECT_EQ(op.SeenCell(0, 2, 25).attr, colours.errorColour);
  EXPECT_EQ(op.SeenText(0, 3, 2, 49), "DL1AB     P  05.03.2026  14:02...14:31  QTH WIEN");
  for (int row = 2; row <= 24; ++row) {  // row 1: the pass sets the clock
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(CellAt(column, row), before[size_t((row - 1) * 80 + column - 1)])
          << row << "," << column;
    }
  }
}

TEST_F(LogbookTest, AltLWithoutALogbookIsTheViewersNotFound) {
  ViewLogbook();
  EXPECT_NE(RowText(25).find("NOT FOUND !!"), std::string::npos);
}

// A logbook that cannot be written: a read-only file, a directory, a full disk, a FIFO.
TEST_F(LogbookTest, AnUnwritableLogbookGivesOneMessagePerContactAndNoOpenEntry) {
  const std::function<void()> makeUnwritable[] = {
      [] {
        PutFile("TELVARA.LOG", "");
        chmod("TELVARA.LOG", 0444);
      },
      [] { std::filesystem::create_directory("TELVARA.LOG"); },
      [] { std::filesystem::create_symlink("/dev/full", "TELVARA.LOG"); },
      [] { mkfifo("TELVARA.LOG", 0666); },  // nobody reads it: the open must not wait
  };
  for (const auto& make : makeUnwritable) {
    std::filesystem::remove_all("TELVARA.LOG");
    make();
    for (int contact = 0; contact < 2; ++contact) {
      const size_t tones = Tones();
      linkStatus.partnerCall = "DL1AB";
      for (int poll = 0; poll < 5; ++poll) PollAt("10:00", LinkState::kConnected);
      EXPECT_NE(RowText(25).find("ERROR: logbook TELVARA.LOG cannot be written !"),
                std::string::npos);
      EXPECT_EQ(Tones(), tones + 1 + 3);  // the file error's alert and the message's tones
      EXPECT_FALSE(logbook.logEntryOpen);
      PollAt("10:05", LinkState::kStandby);
      EXPECT_EQ(Tones(), tones + 4);
    }
  }
}

TEST_F(LogbookTest, ProgramEndCompletesTheOpenEntryWithTheTimeOfTheEnd) {
  linkStatus.partnerCall = "DL1AB";
  PollAt("07:04", LinkState::kConnected);
  EXPECT_EXIT(
      {
        platform::SetVirtualWallClock({2026, 3, 5, 4}, {7, 58, 0, 0});
        TypeKeys("Y");
        ConfirmExit();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "DL1AB     P  05.03.2026  07:04...07:58  \r\n");
}

TEST_F(LogbookTest, ATerminatingSignalCompletesTheOpenEntryThroughTheExitHandler) {
  linkStatus.partnerCall = "DL1AB";
  PollAt("07:04", LinkState::kConnected);
  EXPECT_EXIT(platform::RunProgram([] {
                InstallExitHandler();
                platform::SetVirtualWallClock({2026, 3, 5, 4}, {7, 12, 0, 0});
                raise(SIGHUP);
                platform::Delay(1);
                return 0;
              }),
              ::testing::ExitedWithCode(128 + SIGHUP), "TELVARA stopped: signal SIGHUP");
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "DL1AB     P  05.03.2026  07:04...07:12  \r\n");
  // The record of the completed entry is in the ADIF file too.
  EXPECT_NE(FileBytes("TELVARA.ADI").find("<TIME_OFF:6>071200"), std::string::npos);
}

TEST_F(LogbookTest, EveryCompletedEntryIsAnAdifRecordInUtc) {
  settings.myCall = "OE1XYZ";
  linkStatus.partnerCall = "DL1AB";
  PollAt("07:04", LinkState::kConnected);
  logbook.logInfo = "NAME J\x94RG";  // code page 437: o umlaut
  platform::Delay(61'000);
  PollAt("07:05", LinkState::kStandby);
  settings.myCall = "";
  Contact("OE3XYZ", "07:06", "07:06", 'A');
  const AdifFile adif = ParseAdif(FileBytes("TELVARA.ADI"));
  EXPECT_NE(adif.header.find("<ADIF_VER:5>3.1.4"), std::string::npos);
  EXPECT_NE(adif.header.find("<PROGRAMID:7>TELVARA"), std::string::npos);
  ASSERT_EQ(adif.records.size(), 2u);
  const std::map<std::string, std::string> pactor{
      {"CALL", "DL1AB"},        {"QSO_DATE", "20260305"},
      {"TIME_ON", "070400"},    {"QSO_DATE_OFF", "20260305"},
      {"TIME_OFF", "070501"},   {"MODE", "PAC"},
      {"COMMENT", "NAME J?RG"}, {"STATION_CALLSIGN", "OE1XYZ"}};
  EXPECT_EQ(adif.records[0], pactor);
  EXPECT_EQ(adif.records[1].at("CALL"), "OE3XYZ");
  EXPECT_EQ(adif.records[1].at("MODE"), "TOR");
  EXPECT_EQ(adif.records[1].count("COMMENT"), 0u);
  EXPECT_EQ(adif.records[1].count("STATION_CALLSIGN"), 0u);
  EXPECT_EQ(adif.records[1].count("SUBMODE"), 0u);
}

class FakeRig : public platform::RigControl {
 public:
  std::optional<uint64_t> Frequency() override {
    ++reads;
    return answer;
  }
  void Close() override {}
  std::optional<uint64_t> answer;
  int reads = 0;
};

// The rig is read once at the start of each contact. One that does not answer is said
// once, without tones, until it answers again; its contacts are logged without FREQ.
TEST_F(LogbookTest, TheRigsFrequencyAtTheStartIsTheRecordsFreqAndBand) {
  constexpr const char* kSilence = "NOTICE: the rig does not answer, no frequency in the log";
  FakeRig rig;
  platform::ConnectRig(&rig);
  rig.answer = 14'070'000;
  linkStatus.partnerCall = "DL1AB";
  PollAt("10:00", LinkState::kConnected);
  rig.answer = 7'040'000;  // tuned away during the contact
  PollAt("10:01", LinkState::kConnected);
  PollAt("10:05", LinkState::kStandby);
  EXPECT_EQ(rig.reads, 1);

  const struct {
    std::optional<uint64_t> answer;
    bool notice;  // the silence is said at this contact
  } contacts[] = {{std::nullopt, true}, {std::nullopt, false}, {3'583'250, false},
                  {std::nullopt, true}};
  for (const auto& c : contacts) {
    ShowMessage("BEFORE", 'n');
    rig.answer = c.answer;
    const size_t tones = Tones();
    Contact("OE3XYZ", "10:10", "10:20");
    EXPECT_EQ(RowText(25).find(kSilence) != std::string::npos, c.notice);
    EXPECT_EQ(Tones(), tones);
  }
  EXPECT_EQ(rig.reads, 5);

  const AdifFile adif = ParseAdif(FileBytes("TELVARA.ADI"));
  ASSERT_EQ(adif.records.size(), 5u);
  EXPECT_EQ(adif.records[0].at("FREQ"), "14.070000");
  EXPECT_EQ(adif.records[0].at("BAND"), "20m");
  EXPECT_EQ(adif.records[3].at("FREQ"), "3.583250");
  EXPECT_EQ(adif.records[3].at("BAND"), "80m");
  for (size_t silent : {1u, 2u, 4u}) {
    EXPECT_EQ(adif.records[silent].count("FREQ") + adif.records[silent].count("BAND"), 0u);
  }
}

// ALT-K during the contact corrects the call of both files, whatever its length and
// wherever the entry's line stands in the logbook.
TEST_F(LogbookTest, ACallCorrectedDuringTheContactIsTheCallOfTheLineAndTheRecord) {
  const struct {
    const char* before;
    const char* corrected;
    const char* line;
  } cases[] = {
      {"DL1AB", "DL1ABC", "DL1ABC    P  05.03.2026  10:00...10:10  QRU\r\n"},
      {"DL1AB", "DL1ABCDEFG", "DL1ABCDEFG  P  05.03.2026  10:00...10:10  QRU\r\n"},
      {"DL1ABCDEFG", "DL1A", "DL1A      P  05.03.2026  10:00...10:10  QRU\r\n"},
  };
  const std::string earlier = "OLD1      P  01.03.2026  10:00...10:05  \r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corrected);
    PutFile("TELVARA.LOG", earlier);
    std::filesystem::remove("TELVARA.ADI");
    linkStatus.partnerCall = c.before;
    PollAt("10:00", LinkState::kConnected);
    linkStatus.partnerCall = c.corrected;  // ALT-K
    logbook.logInfo = "QRU";
    PollAt("10:10", LinkState::kStandby);
    EXPECT_EQ(FileBytes("TELVARA.LOG"), earlier + c.line);
    const AdifFile adif = ParseAdif(FileBytes("TELVARA.ADI"));
    ASSERT_EQ(adif.records.size(), 1u);
    EXPECT_EQ(adif.records[0].at("CALL"), c.corrected);
  }
}

// In AMTOR the controller names the partner by the SELCALL: the callsign given with
// ALT-K, or asked for at the end, is the record's CALL, and the SELCALL its comment.
TEST_F(LogbookTest, AnAmtorRecordCarriesTheCallsignAndTheSelcallInItsComment) {
  const struct {
    const char* altK;    // given during the contact, or nullptr
    const char* answer;  // typed into the box at the end, or nullptr: not asked
    const char* logCall;
    const char* adifCall;  // nullptr: no CALL field
  } cases[] = {
      {"OE3XYZ", nullptr, "OE3XYZ  ", "OE3XYZ"},
      {nullptr, "oe3xyz\r", "OE3XYZ  ", "OE3XYZ"},
      {nullptr, "\x1b", "KABC    ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logCall);
    std::filesystem::remove("TELVARA.LOG");
    std::filesystem::remove("TELVARA.ADI");
    linkStatus.partnerCall = "KABC";
    PollAt("09:15", LinkState::kConnected, 'A');
    if (c.altK) linkStatus.partnerCall = c.altK;
    logbook.logInfo = "QTH WIEN";
    const Place cursor = Cursor();
    if (c.answer) {
      ScriptedOperator op({c.answer});
      PollAt("09:20", LinkState::kStandby, 'A');
      ASSERT_EQ(op.StepsTaken(), 1u);
      EXPECT_EQ(op.SeenText(0, 12, 10, 41), "Call of your QSO partner  <KABC>");
    } else {
      TypeKeys("x");
      PollAt("09:20", LinkState::kStandby, 'A');
      EXPECT_TRUE(platform::KeyPressed());  // nothing was asked
      platform::ReadKey();
    }
    EXPECT_EQ(Cursor(), cursor);
    EXPECT_EQ(FileBytes("TELVARA.LOG"),
              std::string(c.logCall) + "  A  05.03.2026  09:15...09:20  QTH WIEN\r\n");
    const AdifFile adif = ParseAdif(FileBytes("TELVARA.ADI"));
    ASSERT_EQ(adif.records.size(), 1u);
    EXPECT_EQ(adif.records[0].count("CALL"), c.adifCall ? 1u : 0u);
    if (c.adifCall) {
      EXPECT_EQ(adif.records[0].at("CALL"), c.adifCall);
    }
    EXPECT_EQ(adif.records[0].at("COMMENT"), "QTH WIEN SELCALL KABC");
    EXPECT_EQ(adif.records[0].at("MODE"), "TOR");
  }
}

TEST_F(LogbookTest, AnUnwritableAdifFileIsReportedOnceAndTheLogLineStillWritten) {
  std::filesystem::create_directory("TELVARA.ADI");
  const size_t tones = Tones();
  Contact("DL1AB", "10:00", "10:10");
  EXPECT_NE(RowText(25).find("ERROR: logbook TELVARA.ADI cannot be written !"), std::string::npos);
  EXPECT_EQ(Tones(), tones + 4);
  EXPECT_EQ(FileBytes("TELVARA.LOG"), "DL1AB     P  05.03.2026  10:00...10:10  \r\n");
}

}  // namespace
