// The built program in tmux against pk232sim with RTS/CTS flow control: a modal screen
// held open while a burst larger than the receive ring comes loses nothing, because the
// driver drops RTS as the ring fills and the line waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "received_bytes.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using Rows = std::vector<std::string>;

constexpr size_t kRing = 4096;
constexpr size_t kBurst = 3 * kRing;
// The time 9600 baud needs for two rings: without flow control the ring would have
// overflowed by then.
constexpr auto kHold = std::chrono::milliseconds(2 * kRing * 10 * 1000 / 9600);

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

TEST(FlowEndToEnd, TheViewerHeldOpenThroughABurstLargerThanTheRingLosesNothing) {
  SimProcess sim;
  TmuxSession tmux("cd " + ShellQuote(sim.Dir()) + " && exec " + TELVARA_BINARY,
                   {"TELVARA_COM1=" + sim.LinkPath(), "TELVARA_SPEAKER=none"});
  ASSERT_TRUE(sim.WaitReceived(Frame("OOP") + Frame("OOP"), 30000)) << sim.Received();
  tmux.SendKeys({"M-f"});
  ASSERT_TRUE(tmux.WaitForText("Name of receive file (Return = None):"));
  tmux.SendKeys({"-l", "held.txt"});
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Receive file opened!  END with ALT-F !!"));
  const std::string capture = sim.Dir() + "/HELD.TXT";
  const auto captured = [&](size_t bytes) {
    return tmux.WaitFor([&](const Rows&) { return FileContents(capture).size() >= bytes; },
                        120000);
  };
  // The viewer opens on received text only.
  sim.Control("burst 100");
  ASSERT_TRUE(tmux.WaitFor([&](const Rows&) { return sim.SentText().size() >= 100; }));
  ASSERT_TRUE(captured(AsReceived(sim.SentText()).size()));
  tmux.SendKeys({"M-b"});
  ASSERT_TRUE(tmux.WaitForText("Scroll back buffer:  ALT-E=END"));

  const size_t before = sim.SentText().size();
  sim.Control("burst " + std::to_string(kBurst));
  ASSERT_TRUE(
      tmux.WaitFor([&](const Rows&) { return sim.SentText().size() >= before + kBurst; }, 20000))
      << "the stand-in sent the burst";
  // The operator's hold: the viewer stays open for the time the line needs for two rings.
  const auto held = Clock::now();
  ASSERT_TRUE(tmux.WaitFor(
      [&](const Rows& r) {
        const bool open = std::any_of(r.begin(), r.end(), [](const std::string& row) {
          return row.find("Scroll back buffer:") != std::string::npos;
        });
        return open && Clock::now() - held >= kHold;
      },
      int(kHold.count()) + 10000));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(
      tmux.WaitFor([](const Rows& r) { return r[0].find("Scroll back") == std::string::npos; }));

  const std::string expected = AsReceived(sim.SentText());
  ASSERT_TRUE(captured(expected.size())) << FileContents(capture).size() << " of "
                                         << expected.size();
  tmux.SendKeys({"M-f"});
  ASSERT_TRUE(tmux.WaitForText("Receive file is closed!!"));
  const std::string got = FileContents(capture);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "first difference at "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                      got.begin();
  const Rows screen = tmux.Screen();
  EXPECT_EQ(screen[24].find("lost"), std::string::npos) << screen[24];
}

}  // namespace
