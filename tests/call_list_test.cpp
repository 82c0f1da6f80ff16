// The call list as the operator meets it: which lines of the file the ALT-F5 box offers,
// the box's cells, the keys it takes, the connect command on the wire, and the ALT-K box
// that sets the partner's call.
#include "files/call_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "config/input_fields.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video.h"
#include "screen/primitives.h"
#include "scripted_operator.h"
#include "serial/com_port.h"

namespace {

class CallListTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    settings.myCall = "DL1ABC";
    calls = CallListState{};
    inputFields = InputFieldState{};
    folder.emplace();
    ComOpen(1, 9600, 8, 'n', 1, 'K');
    wire->sent.clear();
  }
  void TearDown() override {
    folder.reset();
    FakeMachineTest::TearDown();
  }
  static void PutCallFile(const std::string& bytes, const char* name = "TELVARA.CAL") {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Loads the list from a file of these lines, each ended by CR LF.
  static void LoadLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    PutCallFile(bytes);
    LoadCallList();
  }
  // A different character and attribute in every cell, to see what a box leaves.
  static void FillScreen() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        platform::PokeWord(platform::kColourSegment, uint16_t(((r - 1) * 80 + c - 1) * 2),
                           uint16_t((r * 7 + c) % 256 << 8 | (r + c * 3) % 256));
      }
    }
  }
  static std::string Frame(const std::string& mnemonicAndCall) {
    return "\x01O" + mnemonicAndCall + "\x17";
  }

  std::optional<TempFolder> folder;
};

// What the list box shows inside its frame, columns 31 to 49, rows 4 to 15.
std::vector<std::string> BoxInside(const ScriptedOperator& op) {
  std::vector<std::string> rows;
  for (int r = 4; r <= 15; ++r) rows.push_back(op.SeenText(0, r, 31, 49));
  return rows;
}

std::vector<std::string> BoxOffering(const std::vector<std::string>& offered) {
  std::vector<std::string> rows(12, std::string(19, ' '));
  for (size_t i = 0; i < offered.size(); ++i) {
    rows[i].replace(0, 7 + offered[i].size(), "   " + std::to_string(i + 1) + "   " + offered[i]);
  }
  rows[11].replace(1, 16, "Number or ESC ? ");
  return rows;
}

TEST_F(CallListTest, BoxOffersEveryLineButAnEmptyLastOneAtMostNineCutToEightCharacters) {
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> offered;
  } cases[] = {
      {"three calls", "DL1ABC\r\nOE3XYZ\r\nG4KLM\r\n", {"DL1ABC", "OE3XYZ", "G4KLM"}},
      {"three calls, LF line ends", "DL1ABC\nOE3XYZ\nG4KLM\n", {"DL1ABC", "OE3XYZ", "G4KLM"}},
      {"three calls, no line end at the end",
       "DL1ABC\r\nOE3XYZ\r\nG4KLM",
       {"DL1ABC", "OE3XYZ", "G4KLM"}},
      {"three calls and an empty line",
       "DL1ABC\r\nOE3XYZ\r\nG4KLM\r\n\r\n",
       {"DL1ABC", "OE3XYZ", "G4KLM"}},
      {"an empty line between calls", "DL1ABC\r\n\r\nG4KLM\r\n", {"DL1ABC", "", "G4KLM"}},
      {"one call", "DL1ABC\r\n", {"DL1ABC"}},
      {"an empty line", "\r\n", {}},
      {"an empty file", "", {}},
      {"nine calls and an empty line",
       "C1\r\nC2\r\nC3\r\nC4\r\nC5\r\nC6\r\nC7\r\nC8\r\nC9\r\n\r\n",
       {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}},
      {"twelve lines",
       "C1\r\nC2\r\nC3\r\nC4\r\nC5\r\nC6\r\nC7\r\nC8\r\nC9\r\nC10\r\nC11\r\nC12\r\n",
       {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}},
      {"ten lines",
       "C1\r\nC2\r\nC3\r\nC4\r\nC5\r\nC6\r\nC7\r\nC8\r\nC9\r\nC10\r\n",
       {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}},
      {"long lines, letter case kept", "DL1ABCDEFGH\r\npa3xyz/p1\r\n", {"DL1ABCDE", "pa3xyz/p"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls = CallListState{};
    PutCallFile(c.file);
    LoadCallList();
    EXPECT_TRUE(calls.callListLoaded);
    EXPECT_EQ(calls.callCount, c.offered.size());
    ScriptedOperator op({"\x1b"});
    CallFromList();
    EXPECT_EQ(BoxInside(op), BoxOffering(c.offered));
  }
  EXPECT_TRUE(wire->sent.empty());
}

TEST_F(CallListTest, FileNameIsFoundWhateverItsLetterCase) {
  PutCallFile("DL1ABC\r\n\r\n", "telvara.cal");
  LoadCallList();
  EXPECT_TRUE(calls.callListLoaded);
  ASSERT_EQ(calls.callCount, 1);
  EXPECT_EQ(calls.callList[1], "DL1ABC");
}

TEST_F(CallListTest, BoxIsFramedInTheInputColourAndLeavesTheScreenAsItWas) {
  LoadLines({"DL1ABC", ""});
  FillScreen();
  const platform::Screen before = platform::VideoCells();
  ScriptedOperator op({" "});
  CallFromList();
  const uint8_t in = colours.inputColour;
  EXPECT_EQ(op.SeenCell(0, 30, 3), (platform::Cell{0xC9, in}));
  EXPECT_EQ(op.SeenCell(0, 50, 3), (platform::Cell{0xBB, in}));
  EXPECT_EQ(op.SeenCell(0, 30, 16), (platform::Cell{0xC8, in}));
  EXPECT_EQ(op.SeenCell(0, 50, 16), (platform::Cell{0xBC, in}));
  EXPECT_EQ(op.SeenCell(0, 40, 3), (platform::Cell{0xCD, in}));
  EXPECT_EQ(op.SeenCell(0, 30, 9), (platform::Cell{0xBA, in}));
  EXPECT_EQ(op.SeenCell(0, 34, 4), (platform::Cell{'1', in}));
  EXPECT_EQ(op.SeenCell(0, 38, 4), (platform::Cell{'D', in}));
  EXPECT_EQ(op.SeenCell(0, 29, 3), before[2 * 80 + 28]);  // just outside the box
  EXPECT_EQ(platform::VideoCells(), before);
  EXPECT_TRUE(wire->sent.empty());
}

TEST_F(CallListTest, OnlyTheDigitOfAnOfferedEntryCallsIt) {
  LoadLines({"DL1ABC", "OE3XYZ", "G4KLM", "PA3DEF", "F5GHI", ""});
  linkStatus.modeFamily = 'P';
  TypeKeys("60");
  TypeExtendedKey('2');  // a key whose scan code reads as the digit 2
  TypeKeys("3");
  CallFromList();
  EXPECT_EQ(wire->SentText(), Frame("PGG4KLM"));
  EXPECT_EQ(linkStatus.partnerCall, "G4KLM");
  EXPECT_FALSE(platform::KeyPressed());
}

TEST_F(CallListTest, EmptyListIsClosedOnlyByEscOrSpace) {
  LoadLines({""});
  linkStatus.modeFamily = 'P';
  TypeKeys("1\r ");
  CallFromList();
  EXPECT_TRUE(wire->sent.empty());
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_TRUE(linkStatus.partnerCall.empty());
}

TEST_F(CallListTest, MissingFileIsReportedWithTones) {
  LoadCallList();
  EXPECT_FALSE(calls.callListLoaded);
  settings.errorDisplayTime = 0;
  CallFromList();
  EXPECT_NE(RowText(25).find("****  Call list NOT  FOUND on disk  ****"), std::string::npos);
  std::vector<uint16_t> tones;
  for (const platform::SpeakerEvent& e : platform::SpeakerRecord()) tones.push_back(e.frequencyHz);
  EXPECT_EQ(tones, (std::vector<uint16_t>{1000, 0, 500, 0, 1000, 0}));
  EXPECT_TRUE(wire->sent.empty());
}

// A file far larger than any call list is not read to its end and is no call list.
TEST_F(CallListTest, AFileFarBeyondAnyCallListIsNotTaken) {
  PutCallFile("DL1ABC\r\nG4XYZ\r\n" + std::string(2 << 20, 'x') + "\r\n");
  LoadCallList();
  EXPECT_FALSE(calls.callListLoaded);
  EXPECT_EQ(calls.callCount, 0);
  EXPECT_TRUE(calls.callList[1].empty());
}

TEST_F(CallListTest, ConnectCommandFollowsTheModeFamilyAndThePauseEndsIt) {
  const struct {
    ModeFamily family;
    const char* call;
    std::string sent;
  } cases[] = {
      {'P', "DL1ABC", "\x01OPGDL1ABC\x17"},  // 11 bytes
      {'A', "KABC", "\x01OACKABC\x17"},
  };
  settings.charDelay = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent.size());
    wire->sent.clear();
    linkStatus = LinkStatus{};
    linkStatus.modeFamily = c.family;
    const uint64_t start = platform::NowMs();
    ConnectStation(c.call);
    EXPECT_EQ(wire->SentText(), c.sent);
    EXPECT_EQ(platform::NowMs() - start, c.sent.size() * 2 * 7 + 7);
    EXPECT_EQ(linkStatus.partnerCall, c.call);
    EXPECT_EQ(operating.lastCalledCall, c.call);
    EXPECT_TRUE(linkStatus.sending);
  }
}

// Before the first status names the mode family there is no connect command: nothing
// is sent, no time passes, and no call shows as under way.
TEST_F(CallListTest, CallWithTheModeFamilyUnknownChangesNothing) {
  settings.charDelay = 7;
  linkStatus.partnerCall = "OE3XYZ";
  operating.lastCalledCall = "G4KLM";
  const uint64_t start = platform::NowMs();
  ConnectStation("DL1ABC");
  EXPECT_TRUE(wire->sent.empty());
  EXPECT_EQ(platform::NowMs(), start);
  EXPECT_EQ(linkStatus.partnerCall, "OE3XYZ");
  EXPECT_EQ(operating.lastCalledCall, "G4KLM");
  EXPECT_FALSE(linkStatus.sending);
}

// The partner call is a field of ten characters; the call offered again by F5 is kept
// whole, so RETURN calls the same station.
TEST_F(CallListTest, LongCallIsSentWholeAndOfferedAgainWhole) {
  linkStatus.modeFamily = 'P';
  ConnectStation("DL1ABC/MM/3");
  EXPECT_EQ(wire->SentText(), Frame("PGDL1ABC/MM/3"));
  EXPECT_EQ(linkStatus.partnerCall, "DL1ABC/MM/");
  EXPECT_EQ(operating.lastCalledCall, "DL1ABC/MM/3");
}

class PartnerCallTest : public CallListTest {
 protected:
  void SetUp() override {
    CallListTest::SetUp();
    FillScreen();
    PlaceCursor(5, 20);
    before = platform::VideoCells();
  }
  platform::Screen before{};
};

TEST_F(PartnerCallTest, NothingTypedKeepsAnEmptyCallAndPutsTheCursorBack) {
  ScriptedOperator op({"\r"});
  EditPartnerCall();
  EXPECT_EQ(op.SeenText(0, 12, 10, 38), "Call of your QSO partner  <>?");
  EXPECT_EQ(op.SeenCell(0, 1, 10), (platform::Cell{0xC9, colours.inputColour}));
  EXPECT_EQ(op.SeenCell(0, 80, 14), (platform::Cell{0xBC, colours.inputColour}));
  EXPECT_TRUE(linkStatus.partnerCall.empty());
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_EQ(platform::VideoCells(), before);
}

TEST_F(PartnerCallTest, TypedCallIsTakenInUpperCaseAndCutToTenCharacters) {
  const struct {
    const char* current;
    const char* keys;
    const char* partner;
  } cases[] = {
      {"", "dl1abc\r", "DL1ABC"},
      {"G4KLM", "\x1b", "G4KLM"},
      {"G4KLM", "\r", "G4KLM"},
      {"G4KLM", "oe3xyz/mm/3\r", "OE3XYZ/MM/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    linkStatus.partnerCall = c.current;
    TypeKeys(c.keys);
    EditPartnerCall();
    EXPECT_EQ(linkStatus.partnerCall, c.partner);
    EXPECT_EQ(platform::VideoCells(), before);
  }
  EXPECT_TRUE(wire->sent.empty());
}

}  // namespace
