// The stand-in controller's state machine: command mode, host mode, the link, the faults.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sim/frames.h"
#include "sim_driver.h"

namespace pk232sim {
namespace {

using namespace std::string_literals;

class SimControllerTest : public ::testing::Test, public SimDriver {
 protected:
  void StartHostMode() {
    SimDriver::StartHostMode();
    EXPECT_EQ(Take(), "");
  }
  std::string Take() { return sim.Take(now); }

  void ConnectTo(std::string_view call) {
    ASSERT_EQ(Command("PG"s + std::string(call)), Raw('O', "PG\0"s));
    ASSERT_NE(RunFor(timing.connectMs).find("CONNECTED"), std::string::npos);
  }
};

TEST_F(SimControllerTest, RestartIsAnsweredBySignOnAfterItsDelayAndInputMeanwhileIsLost) {
  EXPECT_EQ(Send("restart\r"), "restart\r\n");
  EXPECT_EQ(RunFor(timing.restartMs - 1), "");
  EXPECT_EQ(Send("AWL 7\r"), "");
  const std::string signOn = RunFor(1);
  EXPECT_NE(signOn.find("PK-232"), std::string::npos);
  EXPECT_TRUE(signOn.ends_with("\r\ncmd:"));
  EXPECT_EQ(Send("awlen\r"), "awlen\r\nAWLEN 8\r\ncmd:");
}

TEST_F(SimControllerTest, StarIsAnsweredBySignOnAtOnce) {
  const std::string out = Send("*\r");
  EXPECT_TRUE(out.starts_with("*\r\n"));
  EXPECT_NE(out.find("PK-232"), std::string::npos);
}

TEST_F(SimControllerTest, EchoesTypingUntilEchoOff) {
  EXPECT_EQ(Send("ab"), "ab");
  EXPECT_EQ(Send("\x08"), "\b \b");
  EXPECT_EQ(Send("\r"), "\r\n?What?\r\ncmd:");
  EXPECT_EQ(Send("echo off\r"), "echo off\r\nECHO was ON\r\ncmd:");
  EXPECT_EQ(Send("xyz"), "");
  EXPECT_EQ(Send("\r"), "?What?\r\ncmd:");
  EXPECT_EQ(Send("\r"), "cmd:");
}

TEST_F(SimControllerTest, CommandLinesAreAnsweredAsTheControllerDoes) {
  Send("echo off\r");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AWL 8", "AWLEN was 8\r\n"},
      {"par 0", "PARITY was 0\r\n"},
      {"AWL 9", "?bad\r\n"},
      {"par 4", "?bad\r\n"},
      {"8b on", "8BITCONV was OFF\r\n"},
      {"EAS ON", "EAS was OFF\r\n"},
      {"Mycall dl1abc", "MYCALL was PK232\r\n"},
      {"Mys DLAB", "MYSELCAL was PKPK\r\n"},
      {"hpoll off", "HPOLL was ON\r\n"},
      {"PTHUFF ON", "PTHUFF was 0\r\n"},
      {"PTHUFF 3", "PTHUFF was 1\r\n"},
      {"PTHUFF OFF", "PTHUFF was 3\r\n"},
      {"PTHUFF 4", "?bad\r\n"},
      {"ACRR 0", "ACRRTTY was 71\r\n"},
      {"ACRRPT 0", "?What?\r\n"},
      {"MYCALL", "MYCALL DL1ABC\r\n"},
      {"awl x", "?bad\r\n"},
      {"8BITCONV maybe", "?bad\r\n"},
      {"MY X", "?What?\r\n"},
      {"xyzzy 12", "?What?\r\n"},
      {"DAY 9503051407", ""},
      {"day", "DAYTIME 05-Mar-95 14:07:00\r\n"},
      {"DAY 9502301407", "?bad\r\n"},
      {"HOST", "HOST OFF\r\n"},
      {"B", ""},
      {"PA", ""},
  };
  for (const auto& [line, answer] : cases) {
    EXPECT_EQ(Send(line + "\r"), answer + "cmd:") << line;
  }
}

TEST_F(SimControllerTest, ClockRunsOnFromDay) {
  Send("echo off\r");
  Send("DAY 9512312359\r");
  RunFor(61000);
  EXPECT_EQ(Send("DAY\r"), "DAYTIME 01-Jan-96 00:00:01\r\ncmd:");
}

TEST_F(SimControllerTest, HostOnTurnsToFramesAndPlainLinesAreDropped) {
  StartHostMode();
  EXPECT_EQ(Send("restart\r"), "");
  EXPECT_EQ(Status(), Raw('O', "OPPt0R"));
  EXPECT_EQ(Command("TC"), Raw('O', "TC\0"s));
  EXPECT_EQ(Command("WOY"), Raw('O', "WO\0"s));
}

TEST_F(SimControllerTest, ModeCommandsShowInTheStatusAnswer) {
  StartHostMode();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AM", "OPAM0R"}, {"PN", "OPPN3R"}, {"Pt", "OPPt0R"}, {"AL", "OPAL3R"},
      {"PD", "OPPD4S"}, {"FE", "OPFE4S"}, {"PT", "OPPt0R"},
  };
  for (const auto& [mode, status] : cases) {
    EXPECT_EQ(Command(mode), Raw('O', mode + "\0"s)) << mode;
    EXPECT_EQ(Status(), Raw('O', status)) << mode;
  }
}

TEST_F(SimControllerTest, MaildropQueryFollowsTlSetting) {
  StartHostMode();
  EXPECT_EQ(Command("TL"), Raw('O', "TLN"));
  EXPECT_EQ(Command("TLY"), Raw('O', "TL\0"s));
  EXPECT_EQ(Command("TL"), Raw('O', "TLY"));
  EXPECT_EQ(Command("TLN"), Raw('O', "TL\0"s));
  EXPECT_EQ(Command("TL"), Raw('O', "TLN"));
}

TEST_F(SimControllerTest, BodiesAreUnescapedOnReceiptAndEscapedOnSending) {
  StartHostMode();
  Command("PD");
  // Data "A" ETB "B" SOH "C" DLE: each special byte behind a DLE both ways.
  const std::string escaped =
      "A\x10\x17"
      "B\x10\x01"
      "C\x10\x10";
  EXPECT_EQ(Send(Raw(' ', escaped)), Raw('_', "XX\0"s) + Raw('/', escaped));
}

TEST_F(SimControllerTest, ParserDropsBytesOutsideFramesAndCutsAFrameAtTheNextSoh) {
  FrameParser parser;
  std::vector<Frame> frames;
  parser.Feed("noise\x17\x01O", frames);
  parser.Feed("OP\x17\x01 fil", frames);
  parser.Feed("e\x01 x\x17", frames);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].control, 'O');
  EXPECT_EQ(frames[0].body, "OP");
  EXPECT_EQ(frames[1].body, "file");
  EXPECT_FALSE(frames[1].complete);
  EXPECT_EQ(frames[2].body, "x");
  EXPECT_TRUE(frames[2].complete);
}

TEST_F(SimControllerTest, CallConnectsAndStatusDigitsFollowTheLink) {
  StartHostMode();
  EXPECT_EQ(Command("PGDK5XY"), Raw('O', "PG\0"s));
  EXPECT_EQ(Status(), Raw('O', "OPPG1S"));
  EXPECT_EQ(RunFor(timing.connectMs - 1), "");
  EXPECT_EQ(RunFor(1), Raw('P', "*** CONNECTED to DK5XY\r"));
  EXPECT_EQ(Status(), Raw('O', "OPPG3S"));
  EXPECT_EQ(Data("Name is Peter\r"), Raw('_', "XX\0"s) + Raw('/', "Name is Peter\r"));
  EXPECT_EQ(Status(), Raw('O', "OPPG4S"));
  // The changeover waits for the next PACTOR cycle on the air.
  Data("\x1A");
  EXPECT_EQ(Status(), Raw('O', "OPPG4S"));
  RunFor(1250);
  EXPECT_EQ(Status(), Raw('O', "OPPG2S"));
  const std::string turn = RunFor(timing.overMs + timing.lineMs);
  EXPECT_EQ(turn, Raw('0', "DL1ABC de DK5XY\r"));
  EXPECT_EQ(Status(), Raw('O', "OPPG4R"));
  const std::string rest = RunFor(20000);
  EXPECT_NE(rest.find("Nice to meet you, Peter."), std::string::npos);
  EXPECT_NE(rest.find(Raw('0', "DL1ABC de DK5XY KN\r")), std::string::npos);
  EXPECT_EQ(Status(), Raw('O', "OPPG3S"));
}

TEST_F(SimControllerTest, PartnerConfirmsTheOperatorsLastLineOnLaterTurns) {
  StartHostMode();
  ConnectTo("DK5XY");
  for (int turn = 0; turn < 3; ++turn) {
    Data("\x1A");
    RunFor(20000);
  }
  Data("Testing the link\r");
  Data("\x1A");
  EXPECT_NE(RunFor(20000).find(Raw('0', "QSL, copied your last line: Testing the link\r")),
            std::string::npos);
}

TEST_F(SimControllerTest, BreakInTakesTheLinkBackDuringThePartnersTurn) {
  StartHostMode();
  ConnectTo("DK5XY");
  Data("\x1A");
  RunFor(timing.overMs + timing.lineMs);
  EXPECT_EQ(Command("AG"), Raw('O', "AG\0"s));
  EXPECT_EQ(Status(), Raw('O', "OPPG2R"));
  EXPECT_EQ(RunFor(timing.overMs), "");
  EXPECT_EQ(Status(), Raw('O', "OPPG3S"));
}

TEST_F(SimControllerTest, AmtorOverSignalHandsTheLinkOverInUpperCase) {
  StartHostMode();
  Command("AM");
  Command("ACDKXY");
  RunFor(timing.connectMs);
  EXPECT_EQ(Status(), Raw('O', "OPAC3S"));
  Data("+?");
  EXPECT_EQ(Status(), Raw('O', "OPAC2S"));
  EXPECT_EQ(RunFor(timing.overMs + timing.lineMs), Raw('0', "DL1ABC DE DKXY\r"));
}

TEST_F(SimControllerTest, EotEndsTheLinkWithDisconnectedAndStandby) {
  StartHostMode();
  ConnectTo("DK5XY");
  EXPECT_EQ(Data("\x04"), Raw('_', "XX\0"s));
  EXPECT_EQ(RunFor(timing.disconnectMs), Raw('P', "*** DISCONNECTED: DK5XY\r"));
  EXPECT_EQ(Status(), Raw('O', "OPPt0R"));
}

TEST_F(SimControllerTest, PartnerCallsOnRequestAndSpeaksFirst) {
  StartHostMode();
  EXPECT_TRUE(sim.Control(now, "connect dl2xyz"));
  EXPECT_EQ(Status(), Raw('O', "OPPG1R"));
  EXPECT_EQ(RunFor(timing.incomingMs), Raw('P', "*** CONNECTED to DL2XYZ\r"));
  EXPECT_EQ(RunFor(timing.lineMs), Raw('0', "DL1ABC de DL2XYZ\r"));
  EXPECT_EQ(Status(), Raw('O', "OPPG4R"));
  RunFor(20000);
  EXPECT_EQ(Status(), Raw('O', "OPPG3S"));
  EXPECT_TRUE(sim.Control(now, "disconnect"));
  EXPECT_EQ(RunFor(timing.disconnectMs), Raw('P', "*** DISCONNECTED: DL2XYZ\r"));
}

TEST_F(SimControllerTest, ListeningBringsMonitoredTextAndUnprotoEchoesUntilEot) {
  StartHostMode();
  Command("PN");
  const std::string heard = RunFor(timing.monitorMs * 2);
  EXPECT_TRUE(
      heard.starts_with("\x01"
                        "0"))
      << heard;
  EXPECT_TRUE(heard.ends_with("\r\x17"));
  Command("PD");
  EXPECT_EQ(RunFor(timing.monitorMs * 2), "");
  EXPECT_EQ(Data("CQ"), Raw('_', "XX\0"s) + Raw('/', "CQ"));
  EXPECT_EQ(Data("\x04"), Raw('_', "XX\0"s));
  EXPECT_EQ(Status(), Raw('O', "OPPD4S"));
  RunFor(2500);
  EXPECT_EQ(Status(), Raw('O', "OPPt0R"));
}

TEST_F(SimControllerTest, HostOffThenMaildropCheckThenBye) {
  StartHostMode();
  EXPECT_EQ(Command("HON"), Raw('O', "HO\0"s) + "\r\ncmd:");
  const std::string listing = Send("MDC\r");
  EXPECT_TRUE(listing.starts_with("Maildrop of DL1ABC, 3 messages\r\n"));
  EXPECT_TRUE(listing.ends_with("MDC (B,L,R n) >"));
  EXPECT_NE(Send("R 3\r").find("Antenna on the roof at last"), std::string::npos);
  EXPECT_EQ(Send("B\r"), "Maildrop check ended\r\ncmd:");
  EXPECT_EQ(Send("host on\r"), "");
  EXPECT_EQ(Status(), Raw('O', "OPPt0R"));
}

// As a controller left in host mode: plain lines are dropped; the leaving frame, with the
// doubled SOH of the recovery, brings the command mode back.
TEST_F(SimControllerTest, StartedInHostModeAnswersOnlyTheLeavingFrame) {
  SimConfig config;
  config.startInHostMode = true;
  Controller leftInHostMode(config, transcript);
  leftInHostMode.Receive(now, "*\rrestart\r");
  EXPECT_EQ(leftInHostMode.Take(now), "");
  leftInHostMode.Receive(now, "\x01\x01OHON\x17");
  EXPECT_EQ(leftInHostMode.Take(now), Raw('O', "HO\0"s) + "\r\ncmd:");
  leftInHostMode.Receive(now, "*\r");
  EXPECT_NE(leftInHostMode.Take(now).find("PK-232"), std::string::npos);
}

TEST_F(SimControllerTest, SilentAnswersNothingUntilNormal) {
  ASSERT_TRUE(sim.Control(now, "silent"));
  EXPECT_EQ(Send("restart\r"), "");
  EXPECT_EQ(RunFor(timing.restartMs), "");
  ASSERT_TRUE(sim.Control(now, "normal"));
  EXPECT_NE(Send("*\r").find("PK-232"), std::string::npos);
}

TEST_F(SimControllerTest, WrongSignOnLacksTheControllerName) {
  ASSERT_TRUE(sim.Control(now, "wrong-signon"));
  const std::string signOn = Send("*\r");
  EXPECT_EQ(signOn.find("PK-232"), std::string::npos);
  EXPECT_TRUE(signOn.ends_with("cmd:"));
}

TEST_F(SimControllerTest, CutAndPauseAffectTheNextFrameOnly) {
  StartHostMode();
  ASSERT_TRUE(sim.Control(now, "cut"));
  EXPECT_EQ(Status(), "\x01OOP");
  EXPECT_EQ(Status(), Raw('O', "OPPt0R"));
  ASSERT_TRUE(sim.Control(now, "pause 250"));
  EXPECT_EQ(Status(), "\x01OOP");
  EXPECT_EQ(Command("TL"), "");
  EXPECT_EQ(RunFor(249), "");
  EXPECT_EQ(RunFor(1), "Pt0R\x17" + Raw('O', "TLN"));
}

TEST_F(SimControllerTest, GarbageComesBetweenFramesAndLeavesThemWhole) {
  StartHostMode();
  ASSERT_TRUE(sim.Control(now, "garbage"));
  std::string out;
  for (int i = 0; i < 20; ++i) out += RunFor(1000) + Status();
  FrameParser parser;
  std::vector<Frame> frames;
  parser.Feed(out, frames);
  ASSERT_EQ(frames.size(), 20u);
  for (const Frame& f : frames) {
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.body, "OPPt0R");
  }
  EXPECT_GE(out.size(), 20 * Raw('O', "OPPt0R").size() + 3);
}

TEST_F(SimControllerTest, BurstSendsMoreThanTheRingHoldsAtOnce) {
  ASSERT_TRUE(sim.Control(now, "burst"));
  Send("echo off\r");
  Send("hpoll off\r");
  EXPECT_EQ(RunFor(1000), "");
  const std::string burst = Send("host on\r");
  EXPECT_GT(burst.size(), 4096u);
  FrameParser parser;
  std::vector<Frame> frames;
  parser.Feed(burst, frames);
  size_t text = 0;
  for (const Frame& f : frames) {
    EXPECT_EQ(f.control, '0');
    text += f.body.size();
  }
  EXPECT_EQ(text, 5000u);
}

// Out of host mode, as the program's dumb terminal has it, a burst is plain text.
TEST_F(SimControllerTest, BurstAfterHostModeIsPlainText) {
  Send("echo off\r");
  Send("hpoll off\r");
  Send("host on\r");
  RunFor(100);
  Send(Raw('O', "HON"));
  RunFor(100);
  ASSERT_TRUE(sim.Control(now, "burst 3000"));
  const std::string burst = RunFor(100);
  EXPECT_EQ(burst.size(), 3000u);
  EXPECT_EQ(burst.find('\x01'), std::string::npos) << "no frame";
  EXPECT_TRUE(burst.starts_with("000001")) << burst.substr(0, 20);
}

TEST_F(SimControllerTest, ControlLinesThatMeanNothingAreRefused) {
  for (std::string_view line : {"", "explode", "burst many", "pause -3", "connect", "cut 3"}) {
    EXPECT_FALSE(sim.Control(now, line)) << line;
  }
}

TEST(SimTranscriptTest, LinesCarryTimeKindAndQuotedBytes) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  Transcript transcript(file);
  transcript.Received(12, "\x01OOP\x17");
  transcript.FrameTaken(12, Frame{' ', "a\r", false});
  transcript.FrameSent(13, 'O', "OPPt0R", "");
  transcript.TextSent(14, "cmd:\"\\", "not sent: silent");
  std::rewind(file);
  char text[512] = {};
  text[std::fread(text, 1, sizeof text - 1, file)] = 0;
  std::fclose(file);
  EXPECT_EQ(std::string(text),
            "12 RX 01 4F 4F 50 17\n"
            "12 RF SP \"a\\r\" (no ETB)\n"
            "13 TX O \"OPPt0R\"\n"
            "14 TT \"cmd:\\\"\\\\\" (not sent: silent)\n");
}

}  // namespace
}  // namespace pk232sim
