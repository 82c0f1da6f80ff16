// The stand-in as the maker's manuals describe the PK-232: the line format at restart,
// converse mode, XON/XOFF, HPOLL, the error byte of every host command, the status
// digits and the messages of a link.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim_driver.h"

namespace pk232sim {
namespace {

using namespace std::string_literals;

SimConfig With(void (*change)(SimConfig&)) {
  SimConfig config;
  change(config);
  return config;
}

std::string Low7(std::string_view line) {
  std::string text(line);
  for (char& c : text) c = static_cast<char>(c & 0x7F);
  return text;
}

bool EvenParity(std::string_view line) {
  for (char c : line) {
    if (std::popcount(static_cast<unsigned char>(c)) % 2 != 0) return false;
  }
  return true;
}

TEST(SimManualTest, AFactoryFreshUnitTalksSevenBitsEvenUntilARestartAfterAwlenAndParity) {
  SimDriver d(With([](SimConfig& c) { c.factorySettings = true; }));
  // What the computer sends at 8 bits is read as 7: bit 7 falls in the parity slot.
  const std::string signOn = d.Send("\xAA\x8D");  // '*' CR with bit 7 set
  EXPECT_TRUE(EvenParity(signOn));
  EXPECT_NE(Low7(signOn).find("PK-232"), std::string::npos);
  EXPECT_EQ(signOn.find("PK-232"), std::string::npos);
  EXPECT_EQ(Low7(d.Send("AWL 8\r")),
            "AWL 8\r\nAWLEN was 7\r\nserial port configuration will change on next RESTART\r\n"
            "cmd:");
  d.Send("par 0\r");
  EXPECT_TRUE(EvenParity(d.Send("restart\r")));
  const std::string after = d.RunFor(d.timing.restartMs);
  EXPECT_NE(after.find("PK-232"), std::string::npos);
  EXPECT_EQ(d.Send("ECHO\r"), "ECHO\r\nECHO ON\r\ncmd:");
}

TEST(SimManualTest, ASetUpUnitKeepsEightBitsWithoutParity) {
  SimDriver d;
  EXPECT_NE(d.Send("*\r").find("PK-232"), std::string::npos);
  EXPECT_EQ(d.Send("awl\r"), "awl\r\nAWLEN 8\r\ncmd:");
}

TEST(SimManualTest, ConverseModePutsTheLinesOnTheAirUntilTheCommandCharacter) {
  SimDriver d(With([](SimConfig& c) { c.startConverse = true; }));
  EXPECT_EQ(d.Send("*\rrestart\r"), "*\r\nrestart\r\n");
  EXPECT_EQ(d.RunFor(d.timing.restartMs), "");
  EXPECT_EQ(d.sim.OnTheAir(), "*\rrestart\r");
  // The wake-up the manual asks for: XON, CANLINE, COMMAND, then the commands.
  EXPECT_EQ(d.Send("\x11\x18\x03"), "\r\ncmd:");
  EXPECT_NE(d.Send("*\r").find("PK-232"), std::string::npos);
  EXPECT_EQ(d.sim.OnTheAir(), "*\rrestart\r");
  EXPECT_EQ(d.Send("K\r"), "K\r\n");
  d.Send("CQ\r");
  EXPECT_EQ(d.sim.OnTheAir(), "*\rrestart\rCQ\r");
}

TEST(SimManualTest, AnXoffHoldsItSilentUntilXon) {
  SimDriver d(With([](SimConfig& c) { c.startXoff = true; }));
  EXPECT_EQ(d.Send("*\r"), "");
  EXPECT_EQ(d.RunFor(1000), "");
  const std::string released = d.Send("\x11");
  EXPECT_TRUE(released.starts_with("*\r\n"));
  EXPECT_NE(released.find("PK-232"), std::string::npos);
  EXPECT_EQ(d.Send("\x13" "echo\r"), "");
  EXPECT_EQ(d.Send("\x11"), "echo\r\nECHO ON\r\ncmd:");
}

TEST(SimManualTest, WithHpollOnBlocksComeOnlyWhenPolled) {
  SimDriver d;
  d.Send("echo off\r");
  d.Send("host on\r");
  EXPECT_EQ(d.Command("GG"), Raw('O', "GG\0"s));
  EXPECT_EQ(d.Command("PGDK5XY"), Raw('O', "PG\0"s));
  EXPECT_EQ(d.RunFor(d.timing.connectMs), "");
  EXPECT_EQ(d.Data("\x04"), "");
  EXPECT_EQ(d.RunFor(d.timing.disconnectMs), "");
  EXPECT_EQ(d.Command("GG"), Raw('P', "*** CONNECTED to DK5XY\r"));
  EXPECT_EQ(d.Command("gg"), Raw('_', "XX\0"s));
  EXPECT_EQ(d.Command("HP"), Raw('O', "HPY"));
  // HPOLL off sends at once what waited.
  EXPECT_EQ(d.Command("HPN"), Raw('O', "HP\0"s) + Raw('P', "*** DISCONNECTED: DK5XY\r"));
  EXPECT_EQ(d.Command("GG"), Raw('O', "GG\0"s));
}

TEST(SimManualTest, EveryHostCommandIsAnsweredWithItsMnemonicAndAnErrorByte) {
  SimDriver d;
  d.StartHostMode();
  // An error byte 01h travels behind a DLE, as SOH does in any body.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PA", "PA\x00"s},       {"Pt", "Pt\x00"s},       {"TC", "TC\x00"s},
      {"WOY", "WO\x00"s},      {"WOX", "WO\x10\x01"s},  {"XY", "XY\x07"s},
      {"TLQ", "TL\x10\x01"s},  {"HOX", "HO\x10\x01"s},  {"MLDK5XY", "ML\x00"s},
      {"ML", "MLDK5XY"},       {"ML12", "ML\x06"s},     {"MGDK1Y", "MG\x06"s},
      {"MGDKX", "MG\x06"s},    {"MGDKKY", "MG\x00"s},   {"MG", "MGDKKY"},
      {"HP", "HPN"},           {"PG", "PG\x10\x01"s},   {"PG-", "PG\x06"s},
      {"AC12AB", "AC\x06"s},   {"PGDL2XYZ", "PG\x00"s}, {"PGDK5XY", "PG\x09"s},
      {"ACDKXY", "AC\x09"s},
  };
  for (const auto& [command, answer] : cases) {
    EXPECT_EQ(d.Command(command), Raw('O', answer)) << command;
  }
  EXPECT_EQ(d.Status(), Raw('O', "OPPG1S"));
}

TEST(SimManualTest, AnswersComeAfterTheAnswerDelay) {
  SimDriver d(With([](SimConfig& c) { c.timing.answerMs = 250; }));
  d.StartHostMode();
  d.RunFor(1000);
  EXPECT_EQ(d.Status(), "");
  EXPECT_EQ(d.RunFor(249), "");
  EXPECT_EQ(d.RunFor(1), Raw('O', "OPPt0R"));
}

TEST(SimManualTest, StatusDigitsReachSevenWhenInStepWithAStationHeard) {
  SimDriver d;
  d.StartHostMode();
  d.Command("AL");
  EXPECT_EQ(d.Status(), Raw('O', "OPAL3R"));
  ASSERT_NE(d.RunFor(d.timing.monitorMs / 2).find("\x01" "0"), std::string::npos);
  EXPECT_EQ(d.Status(), Raw('O', "OPAL7R"));
}

TEST(SimManualTest, AFadingLinkReportsErrorsAndRepeatRequests) {
  SimDriver d;
  d.StartHostMode();
  d.Command("PGDK5XY");
  d.RunFor(d.timing.connectMs);
  ASSERT_TRUE(d.sim.Control(d.now, "fade 2000"));
  EXPECT_EQ(d.Status(), Raw('O', "OPPG6S"));
  d.Data("\x1A");
  d.RunFor(d.timing.overMs + d.timing.lineMs);
  EXPECT_EQ(d.Status(), Raw('O', "OPPG5R"));
  d.RunFor(2000);
  EXPECT_EQ(d.Status(), Raw('O', "OPPG4R"));
}

TEST(SimManualTest, OnlyASevenCharacterSelcallBringsAConnectedMessageInAmtor) {
  for (const auto& [selcall, message] :
       std::vector<std::pair<std::string, bool>>{{"DKXY", false}, {"DKAXYZZ", true}}) {
    SimDriver d;
    d.StartHostMode();
    d.Command("AM");
    d.Command("AC" + selcall);
    EXPECT_EQ(d.RunFor(d.timing.connectMs).find("CONNECTED") != std::string::npos, message)
        << selcall;
    EXPECT_EQ(d.Status(), Raw('O', "OPAC3S")) << selcall;
  }
}

TEST(SimManualTest, EasOnEchoesTheArqTextAsItGoesOnTheAirAndEasOffDoesNot) {
  for (const bool eas : {true, false}) {
    SimDriver d;
    d.Send("echo off\r");
    d.Send("hpoll off\r");
    d.Send(eas ? "EAS ON\r" : "EAS OFF\r");
    d.Send("host on\r");
    d.Command("PGDK5XY");
    d.RunFor(d.timing.connectMs);
    const std::string echo = Raw('/', "hello\r");
    EXPECT_EQ(d.Data("hello\r").find(echo) != std::string::npos, eas);
    EXPECT_EQ(d.sim.OnTheAir(), "hello\r");
  }
}

TEST(SimManualTest, HelpNamesEveryOptionAndControlLine) {
  const std::string help = UsageText();
  for (std::string_view word :
       {"--link", "--transcript", "--control", "--fault", "--factory-settings",
        "--start-converse", "--start-xoff", "--start-in-host-mode", "--answer-delay",
        "--restart-delay", "--connect-delay", "--line-interval", "--over-delay",
        "--monitor-interval", "--garbage-interval", "--air-rate", "--buffer", "--ack-threshold",
        "--seed", "--no-ack", "--help", "--version", "silent", "wrong-signon", "garbage", "cut",
        "burst", "pause", "noise", "fade", "normal", "connect CALL", "disconnect"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

TEST(SimManualTest, StartOptionsAreTaken) {
  const char* argv[] = {"pk232sim",          "--factory-settings", "--start-converse",
                        "--start-xoff",       "--answer-delay=40",  "--air-rate",
                        "30",                 "--buffer",           "2000",
                        "--ack-threshold=100"};
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions(10, argv, o, error)) << error;
  EXPECT_TRUE(o.config.factorySettings && o.config.startConverse && o.config.startXoff);
  EXPECT_EQ(o.config.timing.answerMs, 40);
  EXPECT_EQ(o.config.airRate, 30);
  EXPECT_EQ(o.config.bufferBytes, 2000u);
  EXPECT_EQ(o.config.ackThreshold, 100u);
}

}  // namespace
}  // namespace pk232sim
