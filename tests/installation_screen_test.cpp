// The installation screen: its cells, each item's field and range, the port refused
// when missing, extended keys that choose nothing, the way out with no port present,
// and ALT-C around it.
#include "config/installation_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "platform/dos/exit.h"
#include "platform/host/cleanups.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "screen/panes.h"
#include "screen/status_line.h"
#include "scripted_operator.h"
#include "scrollback/scrollback_store.h"
#include "serial/com_port.h"

namespace {

inline constexpr uint16_t kNoUart = 0x100;  // no COM slot answers there

// The inside of the frame, columns 3 to 78 of rows 2 to 22, with the defaults and the
// test's COM1.
const std::vector<std::string> kScreen = {
    "               TELVARA V 1.15  Installation of new parameters               ",
    "                                                                            ",
    "    COMx-Hardware  Serial parameters      Screen          Delay times       ",
    "                                                                            ",
    "    COM  Adr  IRQ  g Baudrate  :9600      Change        q DISPLAY/ms 1000   ",
    "                                        m COLORS        r Char /ms  :10     ",
    "   a 1  3F8    4   h Wordlength:8                       s Lines /ms :25     ",
    "                                        n BIOS/RAM:r                        ",
    "   b 2  2F8    3   i Parity    :n                                           ",
    "                                        o CGAWrite:n      Scrollbackbuffer  ",
    "   c 3  3E8    4   j Stopbits  :1                       u Bytes     :32768  ",
    "                                                                            ",
    "   d 4  2E8    3                           Save           Bell or Morse     ",
    "                     Editor             p .CFG File     v Allowed   :m      ",
    "   e V24-COMx: 1   k N                                  w Frequency :1000   ",
    "     DiskLog         AAB                                  Calls             ",
    "   f ON            l OFF                                x                   ",
    " COM1: present                                          y                   ",
    " Choice from a...y your Parameter.                                          ",
    "                                       Stop with  ESC.                      ",
    " Your choice :                                                              ",
};

class InstallationTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    ComOpen(1, 9600, 8, 'n', 1, 'K');
    DrawTerminalScreen();
    linkStatus.linkState = LinkState::kStandby;
    wire->sent.clear();
  }
  // Runs the screen with keys typed ahead; a minute later (after every wait of theirs)
  // the operator looks at the inside of the frame and presses Esc.
  std::vector<std::string> RunWith(std::string_view keys) {
    TypeKeys(keys);
    const uint64_t lookAt = platform::NowMs() + 60000;
    std::vector<std::string> inside;
    RunAt(lookAt, [&] {
      for (int row = 2; row <= 22; ++row) inside.push_back(RowText(row, 3, 78));
    });
    TypeKeysAt(lookAt, "\x1b");
    InstallationScreen();
    return inside;
  }
  static void MovePortAway(uint8_t port) {
    settings.comBase[port] = kNoUart;
    ComSetPort(port, kNoUart, settings.comIrq[port]);
  }
  TempFolder dir;
};

TEST_F(InstallationTest, DrawsEveryTextItemAndValueInItsPlace) {
  const std::string before = RowText(10);
  ScriptedOperator op({"\x1b"});
  InstallationScreen();
  for (int row = 2; row <= 22; ++row)
    EXPECT_EQ(op.SeenText(0, row, 3, 78), kScreen[row - 2]) << row;
  EXPECT_EQ(op.SeenCell(0, 2, 1).ch, 0xC9);
  EXPECT_EQ(op.SeenCell(0, 79, 23).ch, 0xBC);
  EXPECT_EQ(op.SeenCell(0, 2, 1).attr, colours.dialogColour);
  EXPECT_EQ(op.SeenCell(0, 18, 2).attr, colours.inputColour);   // the title
  EXPECT_EQ(op.SeenCell(0, 7, 4).attr, colours.errorColour);    // a box title
  EXPECT_EQ(op.SeenCell(0, 7, 6).attr, colours.inputColour);    // a label
  EXPECT_EQ(op.SeenCell(0, 6, 8).attr, colours.dialogColour);   // a letter
  EXPECT_EQ(op.SeenCell(0, 11, 8).attr, colours.dialogColour);  // a value
  EXPECT_EQ(op.SeenCell(0, 42, 21).attr, colours.blinkColour);
  EXPECT_EQ(op.SeenCell(0, 4, 19).attr, colours.dialogColour);
  EXPECT_EQ(op.SeenCell(0, 4, 20).attr, colours.inputColour);
  EXPECT_EQ(RowText(10), before);  // rows 1 to 24 given back
  EXPECT_TRUE(ComIsOpen());
}

struct Choice {
  const char* name;
  const char* keys;  // the item's letter and the answers
  std::function<void()> check;
};

void PrintTo(const Choice& c, std::ostream* os) {
  *os << c.name;
}

class Choices : public InstallationTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(Choices, ChangeTheirFieldWithinItsRange) {
  RunWith(GetParam().keys);
  GetParam().check();
}

// Each refused answer is followed by an Enter that ends the field with the value kept.
INSTANTIATE_TEST_SUITE_P(
    Items, Choices,
    ::testing::Values(
        Choice{"ComBaseAndIrq", "b$3E8\r7\r",
               [] {
                 EXPECT_EQ(settings.comBase[2], 0x3E8);
                 EXPECT_EQ(settings.comIrq[2], 7);
                 EXPECT_EQ(comPort.portBase[2], 0x3E8);
                 EXPECT_EQ(comPort.portIrq[2], 7);
               }},
        Choice{"IrqOfTheMachineRefused", "b\r2\r\r1\r\r0\r\r",
               [] { EXPECT_EQ(settings.comIrq[2], 3); }},
        Choice{"BaseAboveRangeRefused", "b65535\r\r\r",
               [] { EXPECT_EQ(settings.comBase[2], 0x2F8); }},
        Choice{"PortOutOfRange", "e5\r\r", [] { EXPECT_EQ(settings.comPort, 1); }},
        Choice{"Baudrate", "g1200\r", [] { EXPECT_EQ(settings.baudRate, 1200); }},
        Choice{"BaudrateAboveRange", "g9601\r\r", [] { EXPECT_EQ(settings.baudRate, 9600); }},
        Choice{"Wordlength", "h7\r", [] { EXPECT_EQ(settings.wordLength, 7); }},
        Choice{"WordlengthAboveRange", "h9\r\r", [] { EXPECT_EQ(settings.wordLength, 8); }},
        Choice{"Parity", "iXE", [] { EXPECT_EQ(settings.parity, 'e'); }},
        Choice{"Stopbits", "j2\r", [] { EXPECT_EQ(settings.stopBits, 2); }},
        Choice{"StopbitsAboveRange", "j3\r\r", [] { EXPECT_EQ(settings.stopBits, 1); }},
        Choice{"EditorPathKeepsItsCase", "k/usr/bin/Vim\r",
               [] {
                 EXPECT_EQ(settings.editorPath, "/usr/bin/Vim");
                 EXPECT_EQ(settings.editorCommand, "/c /usr/bin/Vim");
               }},
        Choice{"AnswerBackOnlyOnOrOff", "lmaybe\roff\r",
               [] { EXPECT_EQ(settings.autoAnswerBack, "OFF"); }},
        Choice{"DiskLog", "foff\r", [] { EXPECT_EQ(settings.diskLog, "OFF"); }},
        Choice{"VideoAccess", "nb", [] { EXPECT_EQ(settings.videoAccess, 'B'); }},
        Choice{"CgaSnow", "oY", [] { EXPECT_EQ(settings.cgaSnow, 'y'); }},
        Choice{"DisplayTimeNotZero", "q0\r\r", [] { EXPECT_EQ(settings.errorDisplayTime, 1000); }},
        Choice{"DisplayTime", "q65535\r", [] { EXPECT_EQ(settings.errorDisplayTime, 65535); }},
        Choice{"CharDelay", "r0\r", [] { EXPECT_EQ(settings.charDelay, 0); }},
        Choice{"LineDelay", "s99\r", [] { EXPECT_EQ(settings.lineDelay, 99); }},
        Choice{"ScrollbackBelowRange", "u4095\r\r",
               [] { EXPECT_EQ(settings.scrollbackSize, 32768); }},
        Choice{"Scrollback", "u4096\r",
               [] {
                 EXPECT_EQ(settings.scrollbackSize, 4096);
                 EXPECT_EQ(scrollbackBuffer.capacity, 4096);
               }},
        Choice{"AlertKind", "vB", [] { EXPECT_EQ(settings.alertKind, 'b'); }},
        Choice{"FrequencyAboveRange", "w4001\r\r",
               [] { EXPECT_EQ(settings.alertFrequency, 1000); }},
        Choice{"FrequencyFractionDropped", "w500.7\r",
               [] { EXPECT_EQ(settings.alertFrequency, 500); }},
        Choice{"Call", "xdl1abc\r", [] { EXPECT_EQ(settings.myCall, "DL1ABC"); }},
        Choice{"Selcall", "ydabc\r", [] { EXPECT_EQ(settings.mySelcall, "DABC"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallationTest, ChangedValuesShowAtOnce) {
  const std::vector<std::string> inside = RunWith("b$3E8\r7\rg1200\rxdl1abc\r");
  EXPECT_EQ(inside[8].substr(0, 16), "   b 2  3E8    7");
  EXPECT_EQ(inside[4].substr(21, 16), "Baudrate  :1200 ");
  EXPECT_EQ(inside[16].substr(56, 8), "x DL1ABC");
  EXPECT_EQ(wire->line.baud, 1200u);  // the port reopened with the new rate
}

// A refused answer is cleared before the question comes again: no "<1000>?12999".
TEST_F(InstallationTest, ARefusedAnswerIsClearedBeforeTheNextRead) {
  TypeKeys("q99999\r12");
  ScriptedOperator op({"\r\x1b"});
  InstallationScreen();
  EXPECT_EQ(op.SeenText(0, 22, 4, 78),
            "Display time for Error windows <1000>?12" + std::string(35, ' '));
  EXPECT_EQ(settings.errorDisplayTime, 12);
}

// An editor path longer than the answer row wraps and scrolls the inside of the frame
// while it is typed; afterwards every text and item is back in its place, and the path
// is shown as far as the next item.
TEST_F(InstallationTest, ALongAnswerLeavesTheScreenInPlace) {
  const std::string path = "/home/someuser/.local/share/applications/bin/my-editor-wrapper";
  std::vector<std::string> expected = kScreen;
  expected[14].replace(21, 34, path.substr(0, 34));  // up to a blank before item "w"
  EXPECT_EQ(RunWith("k" + path + "\r"), expected);
  EXPECT_EQ(settings.editorPath, path);
}

// Down reads 0 and 80 ("P"), Right 0 and 77 ("M"), F7 to F10 65 to 68 ("A" to "D"):
// none of them is an item.
TEST_F(InstallationTest, ExtendedKeysChooseNothing) {
  for (uint8_t scan : {80, 77, 65, 66, 67, 68, 59}) TypeExtendedKey(scan);
  const std::vector<std::string> inside = RunWith("");
  EXPECT_FALSE(std::filesystem::exists("TELVARA.CFG"));
  EXPECT_EQ(inside, kScreen);
  EXPECT_EQ(settings.comBase, Settings{}.comBase);
}

TEST_F(InstallationTest, AMissingPortIsRefusedAndTheOldOneStays) {
  MovePortAway(3);
  std::string shown;
  RunAt(1000, [&] { shown = RowText(22, 4, 24); });
  RunWith("e3\r");
  EXPECT_EQ(shown, "COM3 NOT installed!  ");
  EXPECT_EQ(settings.comPort, 1);
  EXPECT_EQ(Tones(), 1u);  // the "P" alert
  EXPECT_TRUE(ComIsOpen());
}

TEST_F(InstallationTest, RowNineteenNamesThePortsDevice) {
  MovePortAway(2);
  const std::vector<std::string> inside = RunWith("e2\r\r");
  EXPECT_EQ(inside[17].substr(0, 54), " COM1: present" + std::string(40, ' '));
  settings.comPort = 2;
  ShowInstallationValue('E');
  EXPECT_EQ(RowText(19, 3, 34), " no serial port at this address ");
}

// With no port present Esc asks whether to end; "N" comes back to the screen, where a
// present port can still be chosen.
TEST_F(InstallationTest, EscWithoutAPresentPortAsksToEnd) {
  MovePortAway(1);
  ComClose();
  TypeKeys("\x1b");
  std::string question, after;
  RunAt(1, [&] {
    question = RowText(12, 27, 52);
    TypeKeys("n");
  });
  RunAt(2, [&] {
    after = RowText(22, 4, 16);
    TypeKeys("a$3F8\r4\r\x1b");
  });
  InstallationScreen();
  EXPECT_EQ(question, " PLease confirm  Y or N : ");
  EXPECT_EQ(after, "Your choice :");
  EXPECT_TRUE(ComIsOpen());
  EXPECT_EQ(wire->SentText(), "");
}

TestWire* endWire = nullptr;

void ReportSentBytes() {
  std::fprintf(stderr, "SENT[%s]\n", endWire->SentText().c_str());
}

TEST_F(InstallationTest, YesWithoutAPresentPortEndsSendingNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MovePortAway(1);
  ComClose();
  endWire = wire;
  EXPECT_EXIT(
      {
        platform::AddPlatformCleanup(ReportSentBytes);
        TypeKeys("\x1by");
        InstallationScreen();
      },
      ::testing::ExitedWithCode(0), "SENT\\[\\]");
}

TEST_F(InstallationTest, ScrollbackItemEmptiesTheStoreEvenWithTheSizeKept) {
  AllocateScrollback();
  StoreScrollbackChar('x');
  RunWith("u\r");
  EXPECT_EQ(scrollbackBuffer.count, 0);
  EXPECT_EQ(settings.scrollbackSize, 32768);
}

TEST_F(InstallationTest, SaveItemWritesTheFile) {
  std::string message;
  RunAt(500, [&] { message = RowText(25); });
  RunWith("p");
  EXPECT_NE(FileBytes("TELVARA.CFG").find("\r\n 3.2768000000E+04\r\n"), std::string::npos);
  EXPECT_NE(message.find("The configuration of the programm is saved in TELVARA.CFG!"),
            std::string::npos);
}

TEST_F(InstallationTest, ConfigureKeyActsOnlyInStandby) {
  for (LinkState state :
       {LinkState::kConnected, LinkState::kCalling, LinkState::kListen, LinkState::kUnproto}) {
    linkStatus.linkState = state;
    TypeKeys("m");
    ConfigureKey();
    EXPECT_TRUE(platform::KeyPressed()) << state;  // the key is still waiting
    platform::ClearKeyboard();
  }
}

// Colours used: both panes are empty and the terminal screen is drawn in the new colours,
// the date and the time in the top border.
TEST_F(InstallationTest, ConfigureKeyAfterTheColourEditorRedrawsTheTerminal) {
  wire->pollAnswer = "\x01OOPPt0R\x17";  // the controller kept its host mode
  platform::console.textAttr = colours.receiveColour;
  for (char c : std::string("old")) PaneWriteChar(uint8_t(c));
  ShowOwnCallItem("  DABC ");
  TypeKeys("ma1\r14\rq\x1b");
  ConfigureKey();
  EXPECT_EQ(RowText(1, 55, 61), "  DABC ");
  EXPECT_EQ(colours.receiveColour, 0x1E);
  EXPECT_EQ(RowText(17, 2, 79), std::string(78, ' '));
  EXPECT_EQ(CellAt(2, 17).attr, 0x1E);
  EXPECT_EQ(RowText(1, 36, 42), "Receive");
  EXPECT_EQ(CellAt(36, 1).attr, 0x1E);
  EXPECT_EQ(RowText(1, 7, 18), " 05.03.2026 ");
  EXPECT_EQ(RowText(1, 22, 28), " 07:04 ");
  EXPECT_EQ(Cursor(), (Place{2, 19}));
}

// A changed own call and SELCALL reach a controller in host mode when the screen is
// left, with the host-mode commands; unchanged or empty ones are not sent.
TEST_F(InstallationTest, ChangedCallsReachTheControllerAtOnce) {
  struct Case {
    const char* keys;
    const char* sent;
  };
  const Case cases[] = {
      {"xDK0XX\ryDKXX\r\x1b", "\x01OMLDK0XX\x17\x01OMGDKXX\x17"},
      {"xDK0XX\r\x1b", "\x01OMLDK0XX\x17"},
      {"x\r\x1b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    InstallationTest::TearDown();
    SetUp();
    wire->pollAnswer = "\x01OOPPt0R\x17";
    hostModeState.hostMode = true;
    linkStatus.linkState = LinkState::kStandby;
    settings.myCall = "DL1ABC";
    settings.mySelcall = "DABC";
    TypeKeys(c.keys);
    ConfigureKey();
    const std::string sent = wire->SentText();
    EXPECT_EQ(sent.substr(std::min(sent.size(), sent.find("\x01OOP\x17") + 5)), c.sent);
  }
}

}  // namespace
