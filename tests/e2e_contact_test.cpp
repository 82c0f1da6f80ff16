// A whole contact worked from the keyboard in tmux against pk232sim: the call, the
// link on the status line, typed text as data frames, the changeover, the
// identification, the help screen and the disconnect; AMTOR's selcall check; unproto.
#include <gtest/gtest.h>

#include <memory>

#include "config_lines.h"
#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

// The text of the data frames among the bytes the controller received, in order: keys
// typed together may share a frame.
std::string DataFrameText(const std::string& received) {
  std::string text;
  for (size_t at = received.find("\x01 "); at != std::string::npos;
       at = received.find("\x01 ", at + 1)) {
    for (size_t i = at + 2; i < received.size() && received[i] != '\x17'; ++i) {
      if (received[i] == '\x10') ++i;
      if (i < received.size()) text += received[i];
    }
  }
  return text;
}

bool WaitDataText(const SimProcess& sim, const std::string& text) {
  return WaitUntil([&] { return DataFrameText(sim.Received()).find(text) != std::string::npos; });
}

class ContactEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<SimProcess>(std::vector<std::string>{
        "--connect-delay", "500", "--line-interval", "200", "--over-delay", "200"});
    PutStationConfig(sim->Dir());
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none"});
    ASSERT_TRUE(tmux->PassBanner());
    ASSERT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 30000)) << sim->Received();
  }
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(ContactEndToEnd, PactorContactFromCallToDisconnect) {
  tmux->SendKeys({"F5"});
  ASSERT_TRUE(tmux->WaitForText("Connect to:"));
  tmux->SendKeys({"-l", "dk5xy"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(sim->WaitReceived(Frame("OPGDK5XY")));
  // The status line may be caught half drawn: the call sign stands last.
  ASSERT_TRUE(tmux->WaitFor(
      [](const std::vector<std::string>& rows) {
        return StatusShows(" CONNECT ")(rows) && StatusShows(" DK5XY")(rows);
      },
      20000));
  const std::string status = tmux->Screen()[24];
  EXPECT_EQ(ColumnOf(status, " PACTOR "), 10);
  EXPECT_EQ(ColumnOf(status, " CONNECT "), 18);
  EXPECT_EQ(ColumnOf(status, " DK5XY"), 27);

  tmux->SendKeys({"-l", "hi"});
  ASSERT_TRUE(WaitDataText(*sim, "hi"));
  EXPECT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return rows[18].find("hi") != std::string::npos;
  }));
  tmux->SendKeys({"End"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \x1A")));
  tmux->SendKeys({"C-End"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \rDK5XY de DL1ABC => \r")));

  tmux->SendKeys({"F1"});
  ASSERT_TRUE(tmux->WaitForText("F2  - DISCONNECT"));
  tmux->SendKeys({"Escape"});
  ASSERT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return rows[1].find("DISCONNECT") == std::string::npos;
  }));
  tmux->SendKeys({"F2"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \x04")));
  EXPECT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 20000));
}

TEST_F(ContactEndToEnd, AmtorCallNeedsAFourCharacterSelcall) {
  tmux->SendKeys({"F3"});
  ASSERT_TRUE(tmux->WaitFor(StatusShows(" AMTOR  "), 20000));
  tmux->SendKeys({"F5"});
  ASSERT_TRUE(tmux->WaitForText("Connect to:"));
  tmux->SendKeys({"-l", "abc"});
  tmux->SendKeys({"Enter"});
  ASSERT_TRUE(tmux->WaitForText("SelCall has no 4 Characters !"));
  EXPECT_EQ(sim->Received().find("\x01OAC"), std::string::npos);
  // Keys pressed while a message holds are dropped with it; the call's field takes no
  // function key.
  ASSERT_TRUE(tmux->PressUntil({"F5"}, [&] {
    const std::string prompt = tmux->Screen()[10];
    return prompt.find("Connect to:") != std::string::npos &&
           prompt.find("ABC") == std::string::npos;
  }));
  tmux->SendKeys({"-l", "dkxy"});
  tmux->SendKeys({"Enter"});
  EXPECT_TRUE(sim->WaitReceived(Frame("OACDKXY")));
}

TEST_F(ContactEndToEnd, UnprotoOnAndOff) {
  tmux->SendKeys({"F7"});
  ASSERT_TRUE(sim->WaitReceived(Frame("OPD")));
  ASSERT_TRUE(tmux->WaitFor(StatusShows("  UNPRO  "), 20000));
  // What the controller sends on the air comes back to the receive pane, in order.
  tmux->SendKeys({"-l", "cq de dl1abc"});
  ASSERT_TRUE(WaitDataText(*sim, "cq de dl1abc"));
  EXPECT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    for (size_t row = 1; row < 17; ++row) {
      if (rows[row].find("cq de dl1abc") != std::string::npos) return true;
    }
    return false;
  }));
  tmux->SendKeys({"F7"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \x04")));
  EXPECT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 20000));
}

}  // namespace
