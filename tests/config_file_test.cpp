// TELVARA.CFG: the bytes a save writes, what a load takes (and refuses), the command
// lines sent at start and written back whole, and a failed save leaving the old file.
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config_lines.h"
#include "core/startup.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "pk232_wire.h"
#include "platform/pc/wire.h"
#include "serial/com_port.h"

namespace {

class ConfigFileTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    ComOpen(1, 9600, 8, 'n', 1, 'K');
    wire->sent.clear();
  }
  static bool MessageShows(std::string_view text) {
    return RowText(25).find(text) != std::string::npos;
  }
  static std::string Cfg() { return FileBytes("TELVARA.CFG"); }
  // Only TELVARA.CFG in the folder: no new file left behind by a save.
  static bool OnlyTheConfigFile() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) n += e.exists() ? 1 : 0;
    return n == 1 && std::filesystem::exists("TELVARA.CFG");
  }
  TempFolder dir;
};

TEST_F(ConfigFileTest, SaveWritesEveryLineInItsExactForm) {
  SaveConfiguration();
  EXPECT_EQ(Cfg(), Joined(DefaultConfigLines()));
  EXPECT_TRUE(MessageShows("The configuration of the programm is saved in TELVARA.CFG!"));
  EXPECT_EQ(Tones(), 0u);
  EXPECT_TRUE(OnlyTheConfigFile());
}

TEST_F(ConfigFileTest, SavedValuesLoadBackTheSame) {
  settings.comPort = 2;
  settings.baudRate = 1200;
  settings.parity = 'e';
  settings.stopBits = 2;
  settings.comBase[3] = 0xFFF8;
  settings.comIrq[4] = 15;
  settings.scrollbackSize = 65535;
  settings.errorDisplayTime = 65535;
  settings.alertKind = 'b';
  settings.editorPath = "/usr/bin/Vim";
  settings.myCall = "DL1ABC";
  settings.mySelcall = "DABC";
  colours.receiveColour = 0xCE;
  colours.blinkColour = 0xFF;
  SaveConfiguration();
  EXPECT_NE(Cfg().find("\r\n 6.5535000000E+04\r\n"), std::string::npos);
  const Settings saved = settings;
  const ColourSet savedColours = colours;
  settings = Settings{};
  colours = kMonochromeColours;
  colours.dialogColour = savedColours.dialogColour;
  ASSERT_TRUE(LoadConfiguration());
  EXPECT_EQ(colours, savedColours);
  EXPECT_EQ(settings.comPort, 2);
  EXPECT_EQ(settings.baudRate, 1200);
  EXPECT_EQ(settings.parity, 'e');
  EXPECT_EQ(settings.stopBits, 2);
  EXPECT_EQ(settings.comBase, saved.comBase);
  EXPECT_EQ(settings.comIrq, saved.comIrq);
  EXPECT_EQ(settings.scrollbackSize, 65535);
  EXPECT_EQ(settings.errorDisplayTime, 65535);
  EXPECT_EQ(settings.alertKind, 'b');
  EXPECT_EQ(settings.editorPath, "/usr/bin/Vim");
  EXPECT_EQ(settings.editorCommand, "/c /usr/bin/Vim");
  EXPECT_EQ(settings.myCall, "DL1ABC");
  EXPECT_EQ(settings.mySelcall, "DABC");
}

// Hand-edited forms: "$" and hex, a number followed by a word, blanks before a number,
// a real with a fraction, lines ended by LF alone as any Linux editor writes them.
TEST_F(ConfigFileTest, HandEditedFileLoadsAndSavesInTheProgramsForm) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[1] = "4800 baud";
  lines[5] = "$3F8";
  lines[7] = "  $2f8";
  lines[18] = "40000.9";
  lines[30] = "A:\\ED.EXE";
  PutFile("TELVARA.CFG", Joined(lines, "\n"));
  ASSERT_TRUE(LoadConfiguration());
  EXPECT_EQ(settings.baudRate, 4800);
  EXPECT_EQ(settings.comBase[1], 0x3F8);
  EXPECT_EQ(settings.comBase[2], 0x2F8);
  EXPECT_EQ(settings.scrollbackSize, 40000);
  EXPECT_EQ(settings.editorCommand, "/c A:\\ED.EXE");
  SaveConfiguration();
  const std::string saved = Cfg();
  EXPECT_NE(saved.find("\r\n4800\r\n8\r\nn\r\n1\r\n1016\r\n4\r\n760\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n 4.0000000000E+04\r\n"), std::string::npos);
}

struct BadLine {
  int line;  // 1-based
  const char* text;
};

void PrintTo(const BadLine& c, std::ostream* os) {
  *os << "line " << c.line << " \"" << c.text << '"';
}

class RefusedValues : public ConfigFileTest, public ::testing::WithParamInterface<BadLine> {};

// Out of its field's range is unreadable: the load fails there, says which line it
// was, and the fields from that line on keep what they held.
TEST_P(RefusedValues, FailTheLoadFromTheirLineOn) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[size_t(GetParam().line - 1)] = GetParam().text;
  lines[33] = "DL1ABC";
  PutFile("TELVARA.CFG", Joined(lines));
  settings.comPort = 3;
  settings.myCall = "KEPT";
  EXPECT_FALSE(LoadConfiguration());
  EXPECT_TRUE(MessageShows("CFG-File line " + std::to_string(GetParam().line) +
                           " unreadable. Build in parameters are used !"));
  EXPECT_EQ(settings.myCall, "KEPT");
  if (GetParam().line == 1) {
    EXPECT_EQ(settings.comPort, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, RefusedValues,
    ::testing::Values(BadLine{1, "0"}, BadLine{1, "9"}, BadLine{1, "257"}, BadLine{1, "-1"},
                      BadLine{1, ""}, BadLine{1, "one"}, BadLine{2, "0"}, BadLine{2, "9601"},
                      BadLine{3, "9"}, BadLine{4, ""}, BadLine{5, "3"}, BadLine{5, "0"},
                      BadLine{6, "65529"}, BadLine{7, "0"}, BadLine{7, "1"}, BadLine{7, "2"},
                      BadLine{7, "16"}, BadLine{7, "40"}, BadLine{13, "2"}, BadLine{16, "0"},
                      BadLine{19, "4095"}, BadLine{19, "70000"}, BadLine{19, "x"},
                      BadLine{21, "4001"}, BadLine{22, "256"}, BadLine{30, "$100"},
                      BadLine{4, "x"}, BadLine{4, "3"}, BadLine{14, ""}, BadLine{14, "b"},
                      BadLine{14, "x"}, BadLine{15, "Y"}, BadLine{15, ""}, BadLine{20, "z"},
                      BadLine{20, "B"}, BadLine{20, ""}));

// Every letter the program tells apart loads, the parity in either case.
TEST_F(ConfigFileTest, EveryLetterOfItsFieldLoads) {
  const struct {
    int line;
    std::string letters;
    char Settings::*field;
  } cases[] = {{4, "eonEON", &Settings::parity},
               {14, "BRr", &Settings::videoAccess},
               {15, "ynj", &Settings::cgaSnow},
               {20, "bmn", &Settings::alertKind}};
  for (const auto& c : cases) {
    for (char letter : c.letters) {
      std::vector<std::string> lines = DefaultConfigLines();
      lines[size_t(c.line - 1)] = std::string(1, letter) + " as typed";
      PutFile("TELVARA.CFG", Joined(lines));
      EXPECT_TRUE(LoadConfiguration()) << c.line << letter;
      EXPECT_EQ(settings.*c.field, letter);
    }
  }
}

TEST_F(ConfigFileTest, ValuesAtTheEdgesOfTheirRangesLoad) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[0] = "4";
  lines[1] = "1";
  lines[6] = "3";
  lines[8] = "15";
  lines[10] = "+15";
  lines[11] = "65528";
  lines[15] = "65535";
  lines[18] = "4096";
  lines[20] = "4000";
  lines[21] = "255";
  PutFile("TELVARA.CFG", Joined(lines));
  ASSERT_TRUE(LoadConfiguration());
  EXPECT_EQ(settings.comPort, 4);
  EXPECT_EQ(settings.baudRate, 1);
  EXPECT_EQ(settings.comIrq[1], 3);
  EXPECT_EQ(settings.comIrq[2], 15);
  EXPECT_EQ(settings.comIrq[3], 15);
  EXPECT_EQ(settings.comBase[4], 65528);
  EXPECT_EQ(settings.errorDisplayTime, 65535);
  EXPECT_EQ(settings.scrollbackSize, 4096);
  EXPECT_EQ(settings.alertFrequency, 4000);
  EXPECT_EQ(colours.receiveColour, 255);
}

TEST_F(ConfigFileTest, MissingOrUnopenableFileFailsWithTheMessage) {
  EXPECT_FALSE(LoadConfiguration());
  EXPECT_TRUE(MessageShows("No CFG-File. Build in parameters are used !"));
  EXPECT_EQ(Tones(), 3u);
  // A FIFO in the file's place is no file, and the program does not wait on it.
  ASSERT_EQ(mkfifo("TELVARA.CFG", 0644), 0);
  EXPECT_FALSE(LoadConfiguration());
  std::filesystem::remove("TELVARA.CFG");
  std::filesystem::create_directory("TELVARA.CFG");
  EXPECT_FALSE(LoadConfiguration());
}

// 25 command lines, one of 60 characters and one of 255: all go out at start, each
// whole with its CR, and a save writes all of them back as they stand.
TEST_F(ConfigFileTest, EveryCommandLineIsSentAndSavedWhole) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines.back() = "**** any text after four stars separates";
  std::vector<std::string> commands;
  for (int i = 1; i <= 25; ++i) commands.push_back("MYALIAS " + std::to_string(i));
  commands[3] = std::string(60, 'L');
  commands[7] = std::string(255, 'M');
  commands[9] = "";
  for (const std::string& c : commands) lines.push_back(c);
  PutFile("TELVARA.CFG", Joined(lines));
  SendExtraCommands();
  EXPECT_EQ(wire->SentText(), Joined(commands, "\r"));
  SaveConfiguration();
  std::vector<std::string> expected = DefaultConfigLines();
  for (const std::string& c : commands) expected.push_back(c);
  EXPECT_EQ(Cfg(), Joined(expected));
}

// A file far larger or longer than any configuration is not read to its end and counts
// as unreadable: nothing of its tail is kept or sent.
TEST_F(ConfigFileTest, AFileFarBeyondAnyConfigurationIsUnreadable) {
  const std::string settingsPart = Joined(DefaultConfigLines());
  const std::string tails[] = {
      std::string(2 << 20, 'x') + "\r\n",  // one line of 2 MB
      Joined(std::vector<std::string>(5000, "XFLOW OFF")),
  };
  for (const std::string& tail : tails) {
    PutFile("TELVARA.CFG", settingsPart + tail);
    wire->sent.clear();
    SendExtraCommands();
    EXPECT_FALSE(LoadConfiguration()) << tail.size();
    EXPECT_TRUE(MessageShows(tail.size() > 1000000 ? "CFG-File line 37 unreadable."
                                                   : "CFG-File line 4133 unreadable."));
    EXPECT_EQ(wire->SentText(), "") << tail.size();
  }
}

// At start an installation screen may save before the commands were sent: the first
// read has kept them already.
TEST_F(ConfigFileTest, SaveBeforeTheCommandsWereSentKeepsThem) {
  PutFile("TELVARA.CFG", Joined(DefaultConfigLines()) + "XFLOW OFF\r\nMAXFRAME 1\r\n");
  ASSERT_TRUE(LoadConfiguration());
  SaveConfiguration();
  EXPECT_EQ(Cfg(), Joined(DefaultConfigLines()) + "XFLOW OFF\r\nMAXFRAME 1\r\n");
}

TEST_F(ConfigFileTest, WithoutASeparatorNothingIsSent) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines.pop_back();
  lines.push_back("XFLOW OFF");
  PutFile("TELVARA.CFG", Joined(lines));
  SendExtraCommands();
  EXPECT_EQ(wire->SentText(), "");
  EXPECT_TRUE(settings.extraCommands.empty());
}

// The port chosen on an installation screen at start stays open with its line; the
// other values, the colours above all, come back from the file.
TEST_F(ConfigFileTest, SecondReadLeavesTheOpenPortAndLine) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[21] = "30";
  PutFile("TELVARA.CFG", Joined(lines));
  settings.comPort = 2;
  settings.baudRate = 1200;
  settings.wordLength = 7;
  settings.parity = 'e';
  settings.stopBits = 2;
  settings.comBase[1] = 0x100;
  settings.comIrq[1] = 5;
  SetDefaultColours();
  SendExtraCommands();
  EXPECT_EQ(settings.comPort, 2);
  EXPECT_EQ(settings.baudRate, 1200);
  EXPECT_EQ(settings.wordLength, 7);
  EXPECT_EQ(settings.parity, 'e');
  EXPECT_EQ(settings.stopBits, 2);
  EXPECT_EQ(settings.comBase[1], 0x100);
  EXPECT_EQ(settings.comIrq[1], 5);
  EXPECT_EQ(colours.receiveColour, 30);
}

TEST_F(ConfigFileTest, ReadOnlyFileIsNotReplaced) {
  PutFile("TELVARA.CFG", "old\r\n");
  chmod("TELVARA.CFG", 0444);
  SaveConfiguration();
  EXPECT_TRUE(MessageShows("ERROR: CFG-File creating!"));
  EXPECT_EQ(Cfg(), "old\r\n");
  EXPECT_TRUE(OnlyTheConfigFile());
}

// A write that fails half-way (the file size limit stands in for a full disk) leaves
// the old file as it was and no new file beside it.
TEST_F(ConfigFileTest, FailingWriteLeavesTheOldFileUntouched) {
  const std::string old = Joined(DefaultConfigLines()) + "OLD COMMAND\r\n";
  PutFile("TELVARA.CFG", old);
  settings.myCall = "DL1ABC";
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  SaveConfiguration();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(MessageShows("ERROR: Writing in CFG-File!"));
  EXPECT_EQ(Tones(), 4u);  // the "P" alert, then the message's three tones
  EXPECT_EQ(Cfg(), old);
  EXPECT_TRUE(OnlyTheConfigFile());
}

// Counts how often a text comes onto row 25 while the program runs.
class MessageCounter : public platform::EventSource {
 public:
  explicit MessageCounter(std::string text) : text_(std::move(text)) {
    platform::AddEventSource(this);
  }
  ~MessageCounter() override { platform::RemoveEventSource(this); }
  std::optional<uint64_t> DueMs() const override { return due_; }
  void Service(short) override {
    const bool shown = RowText(25).find(text_) != std::string::npos;
    if (shown && !wasShown_) ++count;
    wasShown_ = shown;
    due_ = platform::NowMs() + 10;
  }
  int count = 0;

 private:
  std::string text_;
  bool wasShown_ = false;
  uint64_t due_ = 0;
};

class StartUpWithConfigTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    ResetMachine();
    auto peer = std::make_unique<Pk232Wire>();
    controller = peer.get();
    platform::AttachWire(1, std::move(peer));
  }
  Pk232Wire* controller = nullptr;
  TempFolder dir;
};

// Both reads fail and say so; the built-in values are in force.
TEST_F(StartUpWithConfigTest, AFileThatStopsAfterLine30FailsTwice) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[1] = "1200";
  lines.resize(30);
  PutFile("TELVARA.CFG", Joined(lines));
  MessageCounter counter("CFG-File line 31 unreadable. Build in parameters are used !");
  StartUp();
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(settings.baudRate, 9600);
  EXPECT_EQ(controller->line.baud, 9600u);
}

// The commands go out in command mode after the sign-on and before the clock line; the
// file's calls go out in the parameter lines.
TEST_F(StartUpWithConfigTest, CommandsGoOutBeforeTheClockLine) {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[33] = "DL1ABC";
  lines[34] = "DABC";
  lines.push_back("MAXFRAME 2");
  lines.push_back("XFLOW OFF");
  PutFile("TELVARA.CFG", Joined(lines));
  StartUp();
  const std::string sent = controller->SentText();
  EXPECT_NE(sent.find("restart\rMAXFRAME 2\rXFLOW OFF\rDAY "), std::string::npos) << sent;
  EXPECT_NE(sent.find("Mycall DL1ABC\rMys DABC\r"), std::string::npos);
}

TEST_F(ConfigFileTest, SaveThroughASymbolicLinkKeepsTheLink) {
  std::filesystem::create_directory("real");
  PutFile("real/telvara.cfg", "old\r\n");
  std::filesystem::create_symlink("real/telvara.cfg", "TELVARA.CFG");
  SaveConfiguration();
  EXPECT_TRUE(std::filesystem::is_symlink("TELVARA.CFG"));
  EXPECT_EQ(FileBytes("real/telvara.cfg"), Joined(DefaultConfigLines()));
}

// A save replaces a file by renaming a new one over it: a device behind the name (a
// link to /dev/null, a serial port) would be replaced by a plain file, for every program
// that uses it. The save is refused and the device stays.
TEST_F(ConfigFileTest, ADeviceBehindTheNameIsNotReplaced) {
  if (mknod("device", S_IFCHR | 0644, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod here";
  std::filesystem::create_symlink("device", "TELVARA.CFG");
  SaveConfiguration();
  EXPECT_TRUE(MessageShows("ERROR: CFG-File creating!"));
  EXPECT_TRUE(std::filesystem::is_character_file("device"));
  EXPECT_TRUE(std::filesystem::is_symlink("TELVARA.CFG"));
}

}  // namespace
