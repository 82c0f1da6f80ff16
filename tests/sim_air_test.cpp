// The stand-in as wired: the transmit buffer drained at the air rate, the data
// acknowledgements held back while it is high, the computer held off while it is full.
#include <gtest/gtest.h>

#include <string>

#include "sim_driver.h"

namespace pk232sim {
namespace {

using namespace std::string_literals;

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

SimDriver Linked(SimConfig config, std::string_view mode, std::string_view call) {
  SimDriver d(config);
  d.StartHostMode();
  d.Command(mode);
  d.Command(std::string(mode == "AM" ? "AC" : "PG") + std::string(call));
  d.RunFor(d.timing.connectMs);
  return d;
}

TEST(SimAirTest, TheBacklogDrainsAtTheRateOfTheMode) {
  struct Case {
    std::string_view mode, call;
    int airRate;
    size_t perBlock;
    int64_t blockMs;
  };
  for (const Case& c : {Case{"Pt", "DK5XY", 0, 20, 1250}, Case{"AM", "DKXY", 0, 3, 450},
                        Case{"Pt", "DK5XY", 40, 20, 500}}) {
    SimConfig config;
    config.airRate = c.airRate;
    SimDriver d = Linked(config, c.mode, c.call);
    d.Data(std::string(100, 'A'));
    EXPECT_EQ(d.sim.OnTheAir().size(), c.perBlock) << c.mode;
    d.RunFor(c.blockMs - 1);
    EXPECT_EQ(d.sim.OnTheAir().size(), c.perBlock) << c.mode;
    d.RunFor(1);
    EXPECT_EQ(d.sim.OnTheAir().size(), 2 * c.perBlock) << c.mode;
    EXPECT_EQ(d.Status().substr(6, 1), "4") << c.mode;
  }
}

TEST(SimAirTest, AcknowledgementsWaitWhileTheBacklogIsAboveTheThreshold) {
  SimConfig config;
  config.ackThreshold = 50;
  SimDriver d = Linked(config, "Pt", "DK5XY");
  const std::string ack = Raw('_', "XX\0"s);
  EXPECT_EQ(Count(d.Data(std::string(40, 'A')), ack), 1u);  // 20 left after the first block
  EXPECT_EQ(Count(d.Data(std::string(40, 'B')), ack), 0u);  // 60
  EXPECT_EQ(Count(d.Data(std::string(40, 'C')), ack), 0u);  // 100
  EXPECT_EQ(Count(d.RunFor(1250), ack), 0u);                 // 80
  EXPECT_EQ(Count(d.RunFor(1250), ack), 0u);                 // 60
  EXPECT_EQ(Count(d.RunFor(1250), ack), 2u);                 // 40
}

TEST(SimAirTest, AFullBufferHoldsTheComputerOffAndWhatComesRegardlessIsLost) {
  SimConfig config;
  config.bufferBytes = 100;
  SimDriver d = Linked(config, "Pt", "DK5XY");
  EXPECT_EQ(d.sim.InputRoom(), 100u);
  d.sim.Receive(d.now, Raw(' ', std::string(100, 'A')) + Raw(' ', "lost"));
  EXPECT_EQ(d.sim.InputRoom(), 0u);
  d.sim.Take(d.now);
  EXPECT_EQ(d.sim.InputRoom(), 20u);
  d.RunFor(10000);
  EXPECT_EQ(d.sim.OnTheAir(), std::string(100, 'A'));
  EXPECT_EQ(d.sim.InputRoom(), 100u);
}

TEST(SimAirTest, TheChangeoverGoesOnTheAirAfterTheTextBeforeIt) {
  SimDriver d = Linked({}, "Pt", "DK5XY");
  d.Data(std::string(30, 'x') + "\r\x1A");
  EXPECT_EQ(d.Status(), Raw('O', "OPPG4S"));
  d.RunFor(1250);
  EXPECT_EQ(d.sim.OnTheAir(), std::string(30, 'x') + "\r");
  EXPECT_EQ(d.Status(), Raw('O', "OPPG2S"));
}

}  // namespace
}  // namespace pk232sim
