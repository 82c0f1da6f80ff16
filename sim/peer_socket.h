// The channel's sockets: the stand-in that listens takes any number of linked stand-ins,
// the one that connects keeps trying its peer until it is there (and again after it
// went away). Every socket is non-blocking: what a peer has not taken yet waits in a
// queue of its own, and a peer that lets the queue grow past kMostQueued is dropped, so
// the stand-in never waits for one.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/air_event.h"

namespace pk232sim {

// A Unix socket path (anything with a '/', or no port in it), a port on the loopback
// address, or HOST:PORT ([HOST]:PORT for IPv6).
struct PeerAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  std::string text;
  bool local = false;  // a Unix socket
};
bool ResolvePeerAddress(std::string_view text, PeerAddress& address, std::string& error);

// What the channel brought in one service.
struct PeerNews {
  std::vector<AirEvent> heard;
  std::vector<std::string> gone;   // MYCALLs last heard on a connection that ended
  std::vector<std::string> notes;  // for the transcript
};

class PeerSocket {
 public:
  PeerSocket() = default;
  ~PeerSocket();
  PeerSocket(const PeerSocket&) = delete;
  PeerSocket& operator=(const PeerSocket&) = delete;

  bool Listen(std::string_view address, std::string& error);
  bool Connect(std::string_view address, std::string& error);
  // The descriptors to watch, appended in the order Service reads them back.
  void Watch(std::vector<pollfd>& fds) const;
  // After the poll: accepts, reads, writes, connects again when it is time.
  PeerNews Service(const pollfd* fds, int64_t now);
  // To every linked stand-in.
  void Send(const AirEvent& event);
  // When the next attempt to connect is due (or INT64_MAX).
  int64_t NextDue() const;

 private:
  struct Connection {
    int fd = -1;
    bool connecting = false;
    std::string in;
    std::string out;
    std::set<std::string> stations;
  };
  void TryConnect(int64_t now, PeerNews& news);
  void Accept(PeerNews& news);
  bool Serve(Connection& c, short revents, PeerNews& news);
  bool Read(Connection& c, PeerNews& news);
  bool Write(Connection& c);
  void Close(Connection& c, PeerNews& news);

  int listener_ = -1;
  std::string listenPath_;  // a Unix socket made here, removed at the end
  PeerAddress target_;
  bool connects_ = false;
  int64_t connectDue_ = INT64_MAX;
  std::vector<Connection> connections_;
};

}  // namespace pk232sim
