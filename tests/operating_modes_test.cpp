// What each operating key does in each link state: the frames the controller receives
// and the number of tones played, through the main loop's key dispatch.
#include "link/operating_modes.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "core/main_loop.h"
#include "fake_machine.h"
#include "link/host_output.h"
#include "link/link_state.h"
#include "platform/pc/speaker.h"
#include "screen/keys.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

constexpr uint8_t kF2 = 60, kF3 = 61, kF6 = 64, kF7 = 65, kEnd = 79, kCtrlEnd = 117, kAltW = 17,
                  kAltF9 = 112;

std::string Cmd(std::string_view body) {
  return std::string(CommandFrame(body));
}
std::string Data(std::string_view body) {
  return std::string(DataFrame(body));
}

class OperatingModesTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    settings.myCall = "DL1ABC";
    settings.mySelcall = "DABC";
  }
};

struct KeyCase {
  uint8_t scan;
  LinkState state;
  std::string sent;
  size_t tones;
};

TEST_F(OperatingModesTest, EachKeyInEachLinkStateInPactor) {
  const std::string ident = Data("\rDK5XY de DL1ABC => \r");
  const std::string stb = Cmd("Pt") + Cmd("WON");
  const std::string off = Cmd("AG") + Data("\x04");
  // F7 asks for the status on the same pass.
  const std::string unproto = Cmd("PD") + Cmd("WOY") + Cmd("TC") + Cmd("OP");
  const KeyCase cases[] = {
      {kF2, LinkState::kStandby, stb, 0},
      {kF2, LinkState::kListen, stb, 0},
      {kF2, LinkState::kUnproto, stb, 0},
      {kF2, LinkState::kCalling, stb, 0},
      {kF2, LinkState::kConnected, off + Cmd("WON"), 0},
      {kF3, LinkState::kStandby, Cmd("AM") + Cmd("WOY"), 2},
      {kF3, LinkState::kConnected, off + Cmd("WOY"), 2},
      {kF6, LinkState::kStandby, Cmd("PN"), 4},
      {kF6, LinkState::kListen, Cmd("Pt"), 0},
      {kF6, LinkState::kUnproto, "", 0},
      {kF6, LinkState::kCalling, "", 0},
      {kF6, LinkState::kConnected, "", 0},
      {kF7, LinkState::kStandby, unproto, 3},
      {kF7, LinkState::kUnproto, Data("\x04") + stb, 0},
      {kF7, LinkState::kListen, "", 3},
      {kF7, LinkState::kCalling, "", 3},
      {kF7, LinkState::kConnected, "", 3},
      {kCtrlEnd, LinkState::kStandby, "", 0},
      {kCtrlEnd, LinkState::kListen, "", 0},
      {kCtrlEnd, LinkState::kCalling, "", 0},
      {kCtrlEnd, LinkState::kUnproto, ident, 0},
      {kCtrlEnd, LinkState::kConnected, ident, 0},
      {kEnd, LinkState::kStandby, Cmd("AG"), 0},
      {kEnd, LinkState::kConnected, Cmd("AG"), 0},
      {kAltW, LinkState::kConnected, Cmd("WOY"), 0},
      {kAltF9, LinkState::kStandby, Cmd("TLY"), 0},
      {kAltF9, LinkState::kConnected, "", 0},
  };
  for (const KeyCase& c : cases) {
    ResetMachine();
    SetUp();
    linkStatus.linkState = c.state;
    linkStatus.modeFamily = 'P';
    linkStatus.partnerCall = "DK5XY";
    TypeExtendedKey(c.scan);
    RunPass();
    EXPECT_EQ(wire->SentText(), c.sent) << "scan " << int(c.scan) << " in " << c.state;
    EXPECT_EQ(Tones(), c.tones) << "scan " << int(c.scan) << " in " << c.state;
  }
}

TEST_F(OperatingModesTest, StandbyKeysShowTheOwnCallAndAlertOnlyOnAFamilyChange) {
  linkStatus.linkState = LinkState::kStandby;
  linkStatus.modeFamily = 'A';
  PactorStandby();
  EXPECT_EQ(RowText(1, 55, 62), " DL1ABC ");
  EXPECT_EQ(Tones(), 4u);  // "PSSP"
  EXPECT_EQ(wire->SentText(), Cmd("Pt") + Cmd("WON"));
  AmtorStandby();
  EXPECT_EQ(RowText(1, 55, 61), "  DABC ");
}

// A shorter item leaves nothing of the one before it; a call too long for the edge stops
// short of the corner.
TEST_F(OperatingModesTest, OwnCallItemReplacesTheWholeItemBeforeIt) {
  linkStatus.linkState = LinkState::kStandby;
  settings.myCall = "G4K";
  settings.mySelcall = "DABC";
  AmtorStandby();
  PactorStandby();
  EXPECT_EQ(RowText(1, 55, 64), " G4K " + std::string(5, '\xCD'));
  settings.myCall = std::string(40, 'W');
  const std::string row2 = RowText(2);
  PactorStandby();
  EXPECT_EQ(RowText(1, 55, 79), " " + std::string(24, 'W'));
  EXPECT_EQ(CellAt(80, 1).ch, 0xBB);
  EXPECT_EQ(RowText(2), row2);
}

TEST_F(OperatingModesTest, FecStartsAtOnceAndF7AgainEndsIt) {
  linkStatus.linkState = LinkState::kStandby;
  linkStatus.modeFamily = 'A';
  UnprotoFec();
  EXPECT_EQ(linkStatus.linkState, LinkState::kUnproto);
  EXPECT_EQ(keys.pollCounter, 200);
  EXPECT_EQ(wire->SentText(), Cmd("FE") + Cmd("WOY") + Cmd("TC"));
  wire->sent.clear();
  UnprotoFec();
  EXPECT_EQ(wire->SentText(), Data("\x04") + Cmd("AM") + Cmd("WOY") + Cmd("WOY") + Cmd("TC"));
}

TEST_F(OperatingModesTest, ChangeOverSignalFollowsDirectionAndFamily) {
  linkStatus.sending = true;
  linkStatus.modeFamily = 'P';
  ChangeDirection();
  linkStatus.modeFamily = 'A';
  ChangeDirection();
  EXPECT_EQ(wire->SentText(), Data("\x1A") + Data("+?"));
  EXPECT_EQ(panes.transmitCursor.row, 21);
}

TEST_F(OperatingModesTest, IdentificationInAmtorUsesItsMarkerAndIsEchoed) {
  linkStatus.linkState = LinkState::kConnected;
  linkStatus.modeFamily = 'A';
  linkStatus.partnerCall = "DK5X";
  SendCallIdent();
  EXPECT_EQ(wire->SentText(), Data("\rDK5X de DL1ABC =} \r"));
  EXPECT_EQ(RowText(20, 2, 19), "DK5X de DL1ABC =} ");
  EXPECT_EQ(panes.transmitCursor.row, 21);
}

struct PromptCase {
  ModeFamily family;
  const char* lastCalled;
  std::string keys;
  std::string sent;
  const char* message;  // on row 25, or empty
};

TEST_F(OperatingModesTest, ConnectPromptEntries) {
  const PromptCase cases[] = {
      {'P', "", "dk5xy\r", Cmd("PGDK5XY"), ""},
      {'P', "DK5XY", "\r", Cmd("PGDK5XY"), ""},
      {'P', "DK5XY", " ", "", ""},
      {'P', "DK5XY", "\x1b", "", ""},
      {'P', "DK5XY", "on4zz\r", Cmd("PGON4ZZ"), ""},
      {'P', "DK5XY", "a\x1b", "", ""},
      {'P', "DK5XY", ".", "", ""},
      {'P', "DL1ABC/MM/3", "\r", Cmd("PGDL1ABC/MM/3"), ""},
      {0, "", "dk5xy\r", "", ""},
      {'A', "", "abc\r", "", "SelCall has no 4 Characters !"},
      {'A', "", "\x1b", "", "SelCall has no 4 Characters !"},
      {'A', "", "dkxy\r", Cmd("ACDKXY"), ""},
  };
  for (const PromptCase& c : cases) {
    ResetMachine();
    SetUp();
    linkStatus.linkState = LinkState::kStandby;
    linkStatus.modeFamily = c.family;
    operating.lastCalledCall = c.lastCalled;
    const std::string before = RowText(12);
    TypeKeys(c.keys);
    ConnectPrompt();
    EXPECT_EQ(wire->SentText(), c.sent) << c.keys;
    if (*c.message) {
      EXPECT_NE(RowText(25).find(c.message), std::string::npos) << c.keys;
    } else {
      EXPECT_EQ(RowText(25).find("****"), std::string::npos) << c.keys;
      EXPECT_EQ(Tones(), 0u) << c.keys;
    }
    EXPECT_EQ(RowText(12), before) << c.keys;
    if (c.sent.empty()) {
      EXPECT_TRUE(operating.lastCalledCall.empty()) << c.keys;
      EXPECT_TRUE(linkStatus.partnerCall.empty()) << c.keys;
      EXPECT_EQ(RowText(25).find("TRANS"), std::string::npos) << c.keys;
    }
  }
}

TEST_F(OperatingModesTest, ConnectPromptIsRefusedWhileConnected) {
  linkStatus.linkState = LinkState::kConnected;
  ConnectPrompt();
  EXPECT_NE(RowText(25).find("NOT while CONNECT , FEC or Unproto !"), std::string::npos);
  EXPECT_TRUE(wire->sent.empty());
}

// A station must identify: with no own call F5 and ALT-F5 say where to set it and call
// nobody.
TEST_F(OperatingModesTest, NoOwnCallCallsNobody) {
  settings.myCall.clear();
  linkStatus.linkState = LinkState::kStandby;
  linkStatus.modeFamily = 'P';
  ConnectPrompt();
  EXPECT_NE(RowText(25).find("Own call not set: ALT-C, item x"), std::string::npos);
  EXPECT_EQ(RowText(11).find("Connect to:"), std::string::npos);
  ConnectStation("G4KLM");
  EXPECT_TRUE(wire->sent.empty());
  EXPECT_TRUE(linkStatus.partnerCall.empty());
}

}  // namespace
