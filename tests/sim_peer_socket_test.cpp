// The channel's sockets between two stand-ins on one machine: a Unix socket, an event
// each way, and the station that went away.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "sim/peer_socket.h"

namespace pk232sim {
namespace {

// Serves both ends until done() holds; false when it does not within about 5 s.
bool ServeUntil(PeerSocket& x, PeerSocket& y, PeerNews& atX, PeerNews& atY,
                const std::function<bool()>& done) {
  for (int round = 0; round < 500 && !done(); ++round) {
    std::vector<pollfd> fds;
    x.Watch(fds);
    const size_t yFirst = fds.size();
    y.Watch(fds);
    poll(fds.data(), fds.size(), 10);
    for (auto [socket, first, news] : {std::tuple{&x, size_t{0}, &atX},
                                       std::tuple{&y, yFirst, &atY}}) {
      PeerNews got = socket->Service(fds.data() + first, round * 10);
      for (AirEvent& e : got.heard) news->heard.push_back(std::move(e));
      for (std::string& s : got.gone) news->gone.push_back(std::move(s));
    }
  }
  return done();
}

TEST(SimPeerSocketTest, EventsCrossBothWaysAndAStationThatLeavesIsNamed) {
  char pattern[] = "/tmp/telvara-peer-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    const std::string address = dir + "/channel";
    std::string error;
    auto listener = std::make_unique<PeerSocket>();
    PeerSocket caller;
    ASSERT_TRUE(listener->Listen(address, error)) << error;
    ASSERT_TRUE(caller.Connect(address, error)) << error;
    PeerNews atListener, atCaller;
    ASSERT_TRUE(ServeUntil(*listener, caller, atListener, atCaller, [&] {
      caller.Send({AirKind::Call, 'P', "DL1ABC", "DL2BBB", "DLAB"});
      return !atListener.heard.empty();
    }));
    EXPECT_EQ(atListener.heard.front().arg, "DL2BBB");
    listener->Send({AirKind::Accept, 'P', "DL2BBB", "DLBB", ""});
    ASSERT_TRUE(ServeUntil(*listener, caller, atListener, atCaller,
                           [&] { return !atCaller.heard.empty(); }));
    EXPECT_EQ(atCaller.heard.front().from, "DL2BBB");
    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(address));
    PeerSocket idle;
    ASSERT_TRUE(ServeUntil(idle, caller, atListener, atCaller,
                           [&] { return !atCaller.gone.empty(); }));
    EXPECT_EQ(atCaller.gone, std::vector<std::string>{"DL2BBB"});
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pk232sim
