// A whole contact worked from the keyboard in tmux against pk232sim: the call, the
// link on the status line, typed text as data frames, the changeover, the
// identification, the help screen and the disconnect; AMTOR's selcall check; unproto.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

class ContactEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<SimProcess>(std::vector<std::string>{
        "--connect-delay", "500", "--line-interval", "200", "--over-delay", "200"});
    tmux = std::make_unique<TmuxSession>(
        "cd " + ShellQuote(sim->Dir()) + " && " + kTelvara,
        std::vector<std::string>{"TELVARA_COM1=" + sim->LinkPath(), "TELVARA_SPEAKER=none"});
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
  ASSERT_TRUE(sim->WaitReceived(Frame(" h") + Frame(" i")));
  EXPECT_TRUE(tmux->WaitFor([](const std::vector<std::string>& rows) {
    return rows[18].find("hi") != std::string::npos;
  }));
  tmux->SendKeys({"End"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \x1A")));
  tmux->SendKeys({"C-End"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \rDK5XY de  => \r")));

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
  // Keys pressed while a message holds are dropped with it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  tmux->SendKeys({"F5"});
  ASSERT_TRUE(tmux->WaitForText("Connect to:"));
  tmux->SendKeys({"-l", "dkxy"});
  tmux->SendKeys({"Enter"});
  EXPECT_TRUE(sim->WaitReceived(Frame("OACDKXY")));
}

TEST_F(ContactEndToEnd, UnprotoOnAndOff) {
  tmux->SendKeys({"F7"});
  ASSERT_TRUE(sim->WaitReceived(Frame("OPD")));
  ASSERT_TRUE(tmux->WaitFor(StatusShows("  UNPRO  "), 20000));
  tmux->SendKeys({"-l", "q"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" q")));
  tmux->SendKeys({"F7"});
  ASSERT_TRUE(sim->WaitReceived(Frame(" \x04")));
  EXPECT_TRUE(tmux->WaitFor(StatusShows("   STB   "), 20000));
}

}  // namespace
