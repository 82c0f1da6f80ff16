// Two stand-ins linked on one channel, under one virtual clock: what each sends on the
// channel reaches the other at once, so every delay seen is the stand-ins' own. The
// addressing of calls, the air rate, the changeover and break-in, the end, the repeats
// of failed blocks and the retry limit, a far station that goes silent, unproto, fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/air_event.h"
#include "sim/frames.h"
#include "sim_driver.h"

namespace pk232sim {
namespace {

using namespace std::string_literals;

struct Station {
  explicit Station(SimConfig config) : sim(config, transcript) {}
  Transcript transcript;
  Controller sim;
  std::string out;  // what the program would have read, since the test last looked
};

class LinkedPair {
 public:
  explicit LinkedPair(SimConfig config = {}) : a(Linking(config)), b(Linking(config)) {
    Start(a, "DL1ABC", "DLAB");
    Start(b, "DL2BBB", "DLBB");
  }

  void Send(Station& s, std::string_view bytes) {
    s.sim.Receive(now, bytes);
    RunFor(0);
  }
  void Command(Station& s, std::string_view body) { Send(s, Raw('O', body)); }
  void Data(Station& s, std::string_view text) { Send(s, Raw(' ', text)); }
  // The status answer, left out of what the test looks at.
  std::string Status(Station& s) {
    const size_t before = s.out.size();
    Command(s, "OP");
    std::string answer = s.out.substr(before);
    s.out.resize(before);
    return answer;
  }
  // 'S' while the station sends, 'R' while it receives.
  char Direction(Station& s) { return Status(s).at(7); }

  void RunFor(int64_t ms) {
    const int64_t end = now + ms;
    for (;;) {
      Deliver();
      const int64_t due = std::min(a.sim.NextDue(), b.sim.NextDue());
      if (due > end) break;
      now = std::max(now, due);
      a.out += a.sim.Take(now);
      b.out += b.sim.Take(now);
    }
    now = end;
    a.out += a.sim.Take(now);
    b.out += b.sim.Take(now);
  }

  // The channel breaks: nothing passes from now, and each side loses the other.
  void Vanish() {
    connected = false;
    a.sim.PeerGone(now, "DL2BBB");
    b.sim.PeerGone(now, "DL1ABC");
  }

  // A calls B in PACTOR and both stand.
  void Link() {
    Command(a, "PGDL2BBB");
    RunFor(2000);
    ASSERT_NE(a.out.find("CONNECTED to DL2BBB"), std::string::npos);
    ASSERT_NE(b.out.find("CONNECTED to DL1ABC"), std::string::npos);
    a.out.clear();
    b.out.clear();
  }

  Station a, b;
  int64_t now = 0;
  bool connected = true;

 private:
  static SimConfig Linking(SimConfig config) {
    config.peerChannel = true;
    return config;
  }
  void Start(Station& s, std::string_view call, std::string_view selcall) {
    for (std::string line : {"echo off"s, "Mycall "s + std::string(call),
                             "Mys "s + std::string(selcall), "hpoll off"s, "host on"s}) {
      s.sim.Receive(now, line + "\r");
    }
    s.sim.Take(now);
  }
  void Deliver() {
    for (bool moved = true; moved;) {
      moved = false;
      for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (const AirEvent& event : from->sim.TakeTransmitted()) {
          moved = true;
          if (connected) to->sim.Hear(now, event);
        }
      }
    }
  }
};

// The text of the '0' blocks among the bytes read.
std::string ReceivedText(const std::string& out) {
  std::vector<Frame> frames;
  FrameParser parser;
  parser.Feed(out, frames);
  std::string text;
  for (const Frame& f : frames) {
    if (f.control == '0') text += f.body;
  }
  return text;
}

bool Shows(const std::string& out, std::string_view text) {
  return out.find(text) != std::string::npos;
}

TEST(SimPeerTest, ACallReachesTheStationItNamesInTheModeItStandsBy) {
  struct Case {
    std::string_view modeA, modeB, call;
    bool links;
    std::string_view shownAtA, shownAtB;  // the CONNECTED messages, none for a 4-letter SELCALL
  };
  for (const Case& c : {
           Case{"Pt", "Pt", "PGDL2BBB", true, "CONNECTED to DL2BBB", "CONNECTED to DL1ABC"},
           Case{"Pt", "PN", "PGdl2bbb", true, "CONNECTED to DL2BBB", "CONNECTED to DL1ABC"},
           Case{"Pt", "Pt", "PGDL9ZZZ", false, "", ""},
           Case{"AM", "AM", "ACDLBB", true, "", ""},
           Case{"AM", "AM", "ACDLAB", false, "", ""},
           Case{"Pt", "AM", "PGDL2BBB", false, "", ""},
       }) {
    LinkedPair p;
    p.Command(p.a, c.modeA);
    p.Command(p.b, c.modeB);
    p.Command(p.a, c.call);
    p.RunFor(2000);
    const std::string family = c.modeA == "Pt" ? "PG" : "AC";
    EXPECT_EQ(p.Status(p.a), Raw('O', "OP" + family + (c.links ? "3S" : "1S"))) << c.call;
    if (!c.links) {
      EXPECT_EQ(p.Status(p.b), Raw('O', "OP"s + std::string(c.modeB) + "0R")) << c.call;
      p.RunFor(60000);  // ARQTMO
      EXPECT_EQ(p.Status(p.a), Raw('O', "OP"s + std::string(c.modeA) + "0R")) << c.call;
      continue;
    }
    EXPECT_EQ(p.Status(p.b), Raw('O', "OP" + family + "3R")) << c.call;
    EXPECT_EQ(Shows(p.a.out, "CONNECTED"), !c.shownAtA.empty()) << c.call;
    if (!c.shownAtA.empty()) {
      EXPECT_TRUE(Shows(p.a.out, c.shownAtA)) << c.call;
    }
    if (!c.shownAtB.empty()) {
      EXPECT_TRUE(Shows(p.b.out, c.shownAtB)) << c.call;
    }
  }
}

TEST(SimPeerTest, TheFarSideReceivesAtTheAirRateOfTheMode) {
  struct Case {
    std::string_view mode, call;
    int airRate;
    size_t perBlock;
    int64_t blockMs;
  };
  for (const Case& c : {Case{"Pt", "PGDL2BBB", 0, 20, 1250}, Case{"AM", "ACDLBB", 0, 3, 450},
                        Case{"Pt", "PGDL2BBB", 100, 20, 200}}) {
    SimConfig config;
    config.airRate = c.airRate;
    LinkedPair p(config);
    p.Command(p.a, c.mode);
    p.Command(p.b, c.mode);
    p.Command(p.a, c.call);
    p.RunFor(2000);
    p.b.out.clear();
    p.Data(p.a, std::string(100, 'A'));
    EXPECT_EQ(ReceivedText(p.b.out), std::string(c.perBlock, 'A')) << c.mode;
    p.RunFor(c.blockMs - 1);
    EXPECT_EQ(ReceivedText(p.b.out).size(), c.perBlock) << c.mode;
    p.RunFor(1);
    EXPECT_EQ(ReceivedText(p.b.out).size(), 2 * c.perBlock) << c.mode;
    EXPECT_EQ(p.Status(p.b), Raw('O', "OP"s + (c.mode == "Pt" ? "PG" : "AC") + "4R")) << c.mode;
  }
}

TEST(SimPeerTest, TextFlowsOnlyFromTheSideHoldingTheLinkAndTheChangeoverHandsItOver) {
  LinkedPair p;
  p.Link();
  p.Data(p.b, "typed early\r");  // B does not hold the link: it waits
  p.Data(p.a, "hello\r\x1A");
  p.RunFor(3000);
  EXPECT_EQ(ReceivedText(p.b.out), "hello\r");
  EXPECT_EQ(ReceivedText(p.a.out), "typed early\r");
  EXPECT_EQ(p.Direction(p.a), 'R');
  EXPECT_EQ(p.Direction(p.b), 'S');
  p.Data(p.a, "later\r");  // now A waits
  p.Data(p.b, "over+?");
  p.RunFor(3000);
  EXPECT_EQ(ReceivedText(p.a.out), "typed early\rover");
  EXPECT_EQ(ReceivedText(p.b.out), "hello\rlater\r");
  EXPECT_EQ(p.Direction(p.a), 'S');
}

TEST(SimPeerTest, ABreakInTakesTheLinkAndTheSenderKeepsWhatItHasNotSent) {
  LinkedPair p;
  p.Link();
  p.Data(p.a, std::string(60, 'a'));
  p.Command(p.b, "AG");
  p.RunFor(1000);
  EXPECT_EQ(ReceivedText(p.b.out), std::string(20, 'a'));
  EXPECT_EQ(p.Status(p.b), Raw('O', "OPPG3S"));
  p.Data(p.b, "break\x1A");
  p.RunFor(6000);
  EXPECT_EQ(ReceivedText(p.a.out), "break");
  EXPECT_EQ(ReceivedText(p.b.out), std::string(60, 'a'));
}

TEST(SimPeerTest, TheEndOfTheLinkShowsOnBothSides) {
  LinkedPair p;
  p.Link();
  p.Data(p.a, "73\r\x04");
  p.RunFor(2000);
  EXPECT_EQ(ReceivedText(p.b.out), "73\r");
  EXPECT_TRUE(Shows(p.a.out, "*** DISCONNECTED: DL2BBB"));
  EXPECT_TRUE(Shows(p.b.out, "*** DISCONNECTED: DL1ABC"));
  EXPECT_EQ(p.Status(p.a), Raw('O', "OPPt0R"));
  EXPECT_EQ(p.Status(p.b), Raw('O', "OPPt0R"));
}

TEST(SimPeerTest, FailedBlocksAreRepeatedAndSlowTheText) {
  SimConfig config;
  config.blockErrorPercent = 50;
  LinkedPair p(config);
  p.Link();
  const std::string text(200, 'x');  // ten blocks, 12.5 s without errors
  p.Data(p.a, text);
  int64_t took = 0;
  for (; ReceivedText(p.b.out).size() < text.size() && took < 120000; took += 250) p.RunFor(250);
  EXPECT_EQ(ReceivedText(p.b.out), text);
  EXPECT_GT(took, 12500);
}

TEST(SimPeerTest, AfterTheRetryLimitTheLinkIsLostOnBothSides) {
  SimConfig config;
  config.blockErrorPercent = 100;
  LinkedPair p(config);
  p.Link();
  p.Data(p.a, "never\r");
  p.RunFor(1000);
  EXPECT_EQ(p.Status(p.a), Raw('O', "OPPG6S"));
  EXPECT_EQ(p.Status(p.b), Raw('O', "OPPG5R"));
  p.RunFor(31 * 1250 - 1000 - 1);
  EXPECT_FALSE(Shows(p.a.out, "DISCONNECTED"));
  p.RunFor(1);
  for (Station* s : {&p.a, &p.b}) {
    EXPECT_TRUE(Shows(s->out, "*** Retry count exceeded\r"));
    EXPECT_TRUE(Shows(s->out, "*** DISCONNECTED: "));
    EXPECT_EQ(p.Status(*s), Raw('O', "OPPt0R"));
  }
  EXPECT_EQ(ReceivedText(p.b.out), "");
}

TEST(SimPeerTest, AFarStationThatVanishesDropsTheLinkAsOnTheAir) {
  LinkedPair p;
  p.Link();
  p.Data(p.a, std::string(100, 'v'));
  p.Vanish();
  p.RunFor(1000);
  EXPECT_EQ(p.Status(p.a), Raw('O', "OPPG6S"));
  EXPECT_EQ(p.Status(p.b), Raw('O', "OPPG5R"));
  p.RunFor(32 * 1250 - 1000 - 1);
  EXPECT_FALSE(Shows(p.b.out, "DISCONNECTED"));
  p.RunFor(1);
  for (Station* s : {&p.a, &p.b}) {
    EXPECT_TRUE(Shows(s->out, "*** Retry count exceeded\r"));
    EXPECT_EQ(p.Status(*s), Raw('O', "OPPt0R"));
  }
  EXPECT_EQ(ReceivedText(p.b.out), std::string(20, 'v'));  // the block aired before
}

TEST(SimPeerTest, UnprotoReachesEveryStationStandingByInItsMode) {
  struct Case {
    std::string_view modeA, modeB;
    bool heard;
  };
  for (const Case& c : {Case{"PD", "Pt", true}, Case{"PD", "PN", true}, Case{"FE", "AM", true},
                        Case{"PD", "AM", false}, Case{"PD", "PD", false}}) {
    LinkedPair p;
    p.Command(p.b, c.modeB);
    p.Command(p.a, c.modeA);
    p.b.out.clear();
    p.Data(p.a, "cq cq");
    p.RunFor(6000);
    // Listening, the band's other traffic follows.
    EXPECT_EQ(ReceivedText(p.b.out).substr(0, 5), c.heard ? "cq cq" : "")
        << c.modeA << " " << c.modeB;
  }
}

TEST(SimPeerTest, AFadeShowsOnBothSides) {
  LinkedPair p;
  p.Link();
  p.a.sim.Control(p.now, "fade 3000");
  p.RunFor(0);
  EXPECT_EQ(p.Status(p.a), Raw('O', "OPPG6S"));
  EXPECT_EQ(p.Status(p.b), Raw('O', "OPPG5R"));
  p.RunFor(3000);
  EXPECT_EQ(p.Status(p.b), Raw('O', "OPPG3R"));
}

TEST(SimPeerTest, AirEventsTravelAsOneLineOfPrintableAsciiEach) {
  const AirEvent event{AirKind::Text, 'A', "DL1ABC", "", "a b%c\r\n-\x01\xff"s};
  const std::string line = EncodeAirEvent(event);
  EXPECT_EQ(line, "T A DL1ABC - a%20b%25c%0D%0A-%01%FF\n");
  const auto back = DecodeAirEvent(std::string_view(line).substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, event.kind);
  EXPECT_EQ(back->text, event.text);
  EXPECT_EQ(back->arg, "");
  EXPECT_EQ(DecodeAirEvent("E P DL1ABC - %2D")->text, "-");
  for (std::string_view bad : {"", "T P DL1ABC -", "T P DL1ABC - - x", "X P DL1ABC - -",
                               "T Q DL1ABC - -", "T P DL1ABC - %4", "T P DL1ABC - %GG",
                               "T  P DL1ABC - -"}) {
    EXPECT_FALSE(DecodeAirEvent(bad)) << bad;
  }
}

}  // namespace
}  // namespace pk232sim
