// The built program in tmux against pk232sim: start-up into host mode, received text,
// the dumb terminal and back, the end with ALT-X, and a controller that misbehaves.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "config_lines.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

class ControllerEndToEnd : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& simOptions = {}) {
    sim = std::make_unique<SimProcess>(simOptions);
    PutStationConfig(sim->Dir());
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none"});
    ASSERT_TRUE(tmux->PassBanner());
  }
  // Waits until the program is in host mode and has read the answer to its first
  // status request (the second request follows that answer).
  void StartInHostMode() {
    Start();
    ASSERT_TRUE(sim->WaitReceived(Frame("OOP") + Frame("OOP"), 30000)) << sim->Received();
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(ControllerEndToEnd, StartUpSendsTheSpecifiedLinesInOrder) {
  StartInHostMode();
  const std::string got = sim->Received();
  const std::vector<std::string> expected{
      "\x11\x18\x03*\r", "restart\r",   "DAY ",        "AWL 8\r",     "par 0\r",
      "8b on\r",          "EAS ON\r",    "echo off\r",  "Mycall DL1ABC\r", "Mys DABC\r",
      "hpoll off\r",      "PTHUFF 1\r",  "ACRRTTY 0\r", "XFLOW OFF\r", "host on\r",   Frame("OGG"),
      Frame("OHP"),       Frame("OTL"),  Frame("OPt"),  Frame("OWON"), Frame("OOP")};
  size_t at = 0;
  for (const std::string& piece : expected) {
    const size_t found = got.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << piece;
    at = found + piece.size();
  }
  const size_t day = got.find("DAY ");
  EXPECT_EQ(got.substr(day + 14, 1), "\r");
  EXPECT_TRUE(tmux->WaitForText("PK-232"));
}

TEST_F(ControllerEndToEnd, ReceivedTextAppearsOnTheBottomRowOfTheReceivePane) {
  StartInHostMode();
  sim->Control("connect DL1ABC");
  ASSERT_TRUE(tmux->WaitFor(
      [](const std::vector<std::string>& rows) {
        return rows[16].find("DL1ABC") != std::string::npos ||
               rows[15].find("DL1ABC") != std::string::npos;
      },
      20000));
}

TEST_F(ControllerEndToEnd, F10LeavesHostModeAndF10ComesBack) {
  StartInHostMode();
  tmux->SendKeys({"F10"});
  ASSERT_TRUE(sim->WaitReceived(Frame("OHON")));
  ASSERT_TRUE(tmux->WaitForText("Please wait"));
  const size_t leave = sim->Received().find(Frame("OHON"));
  ASSERT_TRUE(sim->WaitReceived("\r\r"));
  EXPECT_NE(sim->Received().find("DAY ", leave), std::string::npos);
  tmux->SendKeys({"F10"});
  ASSERT_TRUE(sim->WaitReceived("B\r"));
  ASSERT_TRUE(tmux->WaitForText("Switching back to HOST mode. Please wait"));
  const size_t back = sim->Received().find("B\r", leave);
  ASSERT_TRUE(sim->WaitReceived(Frame("OTC")));
  const std::string after = sim->Received().substr(back);
  EXPECT_NE(after.find("host on\r"), std::string::npos);
  EXPECT_EQ(after.find("AWL 8"), std::string::npos);
}

TEST_F(ControllerEndToEnd, AltXAndYSendTheLeavingFramesAndEnd) {
  StartInHostMode();
  tmux->SendKeys({"M-x"});
  ASSERT_TRUE(tmux->WaitForText("PLease confirm  Y or N :"));
  tmux->SendKeys({"y"});
  ASSERT_TRUE(sim->WaitReceived(Frame("OGG") + Frame("OPA") + Frame("OGG") + Frame("OHON")));
  ASSERT_TRUE(tmux->WaitFor([&](const std::vector<std::string>&) { return !tmux->Running(); }));
}

TEST_F(ControllerEndToEnd, SilentControllerOffersQToStop) {
  Start({"--fault", "silent"});
  ASSERT_TRUE(tmux->WaitForText("NO RESPONSE from PK-232", 20000));
  ASSERT_TRUE(tmux->WaitForText("Use ALT-C for configuration or  Q  to stop!", 10000));
  // A key pressed while the message holds is dropped with it, as every message does.
  EXPECT_TRUE(tmux->PressUntil(
      {"q"}, [&] { return !tmux->Running(); }, 30000));
}

// A controller that signs on the moment "restart" arrives is taken at the first try.
TEST_F(ControllerEndToEnd, ControllerThatSignsOnAtOnceStartsTheProgram) {
  Start({"--restart-delay", "0"});
  ASSERT_TRUE(sim->WaitReceived(Frame("OOP"), 30000)) << sim->Received();
  const std::string got = sim->Received();
  EXPECT_EQ(got.find("restart\r"), got.rfind("restart\r")) << "one wake-up only";
  EXPECT_TRUE(tmux->WaitForText("PK-232"));
  for (const std::string& row : tmux->Screen())
    EXPECT_EQ(row.find("NO RESPONSE"), std::string::npos);
}

// A controller left in host mode stays silent at the first "restart"; the same
// wake-up then takes it out of host mode, and the program starts with nothing said and
// no key pressed.
TEST_F(ControllerEndToEnd, ControllerLeftInHostModeIsRecoveredAtOnce) {
  Start({"--start-in-host-mode"});
  ASSERT_TRUE(sim->WaitReceived("\x01\x01OHON\x17\x11\x18\x03*\rrestart\r", 20000)) << sim->Received();
  ASSERT_TRUE(sim->WaitReceived("host on\r" + Frame("OGG") + Frame("OHP") + Frame("OTL"), 30000))
      << sim->Received();
  EXPECT_TRUE(tmux->WaitForText("PK-232"));
  EXPECT_TRUE(tmux->Running());
  EXPECT_EQ(sim->Received().find("\x01\x01OHON"), sim->Received().rfind("\x01\x01OHON"));
}

// Keys as a terminal over a slow link sends them: F5 with 100 ms between its bytes
// opens the call prompt, accented letters are letters (not ALT-X), and the keypad's
// operators type their characters.
TEST_F(ControllerEndToEnd, KeysArriveWholeOverASlowLinkAndCharactersAreCharacters) {
  StartInHostMode();
  for (const char* byte : {"\x1b", "[", "1", "5", "~"}) {
    tmux->SendKeys({"-l", byte});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(tmux->WaitForText("Connect to:"));
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return rows[10].find("Connect to:") == std::string::npos;
  }));
  tmux->SendKeys({"-l", "Tromsø ä\x1bOk\x1bOj"});
  ASSERT_TRUE(tmux->WaitForText("Troms ä+*"));
  for (const std::string& row : tmux->Screen()) {
    EXPECT_EQ(row.find("PLease confirm"), std::string::npos);
    EXPECT_EQ(row.find("[15~"), std::string::npos);
  }
}

// After noise, a cut frame and a burst larger than the ring, text still arrives whole
// (a partner's line stands at the pane's left edge, complete), and the link message
// still names the partner.
TEST_F(ControllerEndToEnd, GarbageCutFramesAndBurstsLeaveTextWhole) {
  StartInHostMode();
  sim->Control("garbage");
  sim->Control("cut");
  sim->Control("burst 6000");
  ASSERT_TRUE(tmux->WaitForText("The quick brown fox jumps over the lazy dog 0123456789", 20000));
  sim->Control("connect DL1ABC");
  ASSERT_TRUE(tmux->WaitFor(
      [](const std::vector<std::string>& rows) {
        for (int r = 1; r <= 16; ++r) {
          if (rows[r].starts_with("║Hope the link holds. How do you copy?    ")) return true;
        }
        return false;
      },
      20000));
  EXPECT_TRUE(tmux->WaitFor(StatusShows("DL1ABC")));
}

// Declining the exit keeps the contact: no disconnect and no standby go out before the
// next key typed, which goes out as the link's data.
TEST_F(ControllerEndToEnd, DecliningTheExitKeepsTheContact) {
  StartInHostMode();
  sim->Control("connect DL1ABC");
  ASSERT_TRUE(tmux->WaitFor(StatusShows("DL1ABC"), 20000));
  const size_t beforeExit = sim->Received().size();
  tmux->SendKeys({"M-x"});
  ASSERT_TRUE(tmux->WaitForText("PLease confirm  Y or N :", 20000));
  tmux->SendKeys({"n"});
  ASSERT_TRUE(tmux->WaitFor(
      [](const std::vector<std::string>& rows) {
        return rows[11].find("PLease confirm") == std::string::npos;
      },
      10000));
  tmux->SendKeys({"-l", "k"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" k"))) << sim->Received().substr(beforeExit);
  const std::string afterExit = sim->Received().substr(beforeExit);
  const size_t typed = afterExit.find(Frame(" k"));
  EXPECT_EQ(afterExit.substr(0, typed).find(Frame(" \x04")), std::string::npos);
  EXPECT_EQ(afterExit.substr(0, typed).find(Frame("OPt")), std::string::npos);
  EXPECT_TRUE(tmux->Running());
}

}  // namespace
