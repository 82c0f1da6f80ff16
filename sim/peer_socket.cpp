#include "sim/peer_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pk232sim {

namespace {

inline constexpr int64_t kReconnectMs = 1000;
inline constexpr size_t kMostQueued = 1 << 20;
inline constexpr size_t kLongestLine = 16384;

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

bool LocalAddress(std::string_view text, PeerAddress& a, std::string& error) {
  sockaddr_un un{};
  if (text.size() >= sizeof un.sun_path) return error = "socket path too long", false;
  un.sun_family = AF_UNIX;
  std::memcpy(un.sun_path, text.data(), text.size());
  std::memcpy(&a.address, &un, sizeof un);
  a.length = sizeof un;
  a.local = true;
  return true;
}

}  // namespace

bool ResolvePeerAddress(std::string_view text, PeerAddress& a, std::string& error) {
  a = PeerAddress{};
  a.text = std::string(text);
  const size_t colon = text.rfind(':');
  std::string host = "127.0.0.1", port;
  if (AllDigits(text)) {
    port = std::string(text);
  } else if (text.find('/') == std::string_view::npos && colon != std::string_view::npos &&
             AllDigits(text.substr(colon + 1))) {
    host = std::string(text.substr(0, colon));
    port = std::string(text.substr(colon + 1));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    }
  } else {
    return LocalAddress(text, a, error);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return error = std::string(text) + ": " + gai_strerror(rc), false;
  }
  std::memcpy(&a.address, found->ai_addr, found->ai_addrlen);
  a.length = found->ai_addrlen;
  freeaddrinfo(found);
  return true;
}

PeerSocket::~PeerSocket() {
  for (Connection& c : connections_) close(c.fd);
  if (listener_ >= 0) close(listener_);
  if (!listenPath_.empty()) unlink(listenPath_.c_str());
}

bool PeerSocket::Listen(std::string_view text, std::string& error) {
  PeerAddress a;
  if (!ResolvePeerAddress(text, a, error)) return false;
  listener_ = socket(a.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return error = std::string("socket: ") + std::strerror(errno), false;
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct stat st {};
  // A socket left by a stand-in that was killed is replaced; anything else is not.
  if (a.local && lstat(a.text.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(a.text.c_str());
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&a.address), a.length) != 0 ||
      listen(listener_, 8) != 0) {
    return error = a.text + ": " + std::strerror(errno), false;
  }
  if (a.local) listenPath_ = a.text;
  return true;
}

bool PeerSocket::Connect(std::string_view text, std::string& error) {
  if (!ResolvePeerAddress(text, target_, error)) return false;
  connects_ = true;
  connectDue_ = 0;
  return true;
}

int64_t PeerSocket::NextDue() const {
  return connectDue_;
}

void PeerSocket::Watch(std::vector<pollfd>& fds) const {
  if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
  for (const Connection& c : connections_) {
    const short out = c.connecting || !c.out.empty() ? POLLOUT : 0;
    fds.push_back({c.fd, static_cast<short>((c.connecting ? 0 : POLLIN) | out), 0});
  }
}

PeerNews PeerSocket::Service(const pollfd* fds, int64_t now) {
  PeerNews news;
  size_t at = 0;
  const bool incoming = listener_ >= 0 && (fds[at++].revents & POLLIN);
  std::vector<bool> ended(connections_.size(), false);
  for (size_t i = 0; i < ended.size(); ++i) {
    ended[i] = !Serve(connections_[i], fds[at++].revents, news);
  }
  for (size_t i = ended.size(); i-- > 0;) {
    if (ended[i]) connections_.erase(connections_.begin() + static_cast<ptrdiff_t>(i));
  }
  if (incoming) Accept(news);
  if (connects_ && connections_.empty() && connectDue_ == INT64_MAX) {
    connectDue_ = now + kReconnectMs;
  }
  if (now >= connectDue_) TryConnect(now, news);
  return news;
}

// False once the connection is closed.
bool PeerSocket::Serve(Connection& c, short revents, PeerNews& news) {
  if (revents == 0) return true;
  if (c.connecting) {
    int failure = 0;
    socklen_t size = sizeof failure;
    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &failure, &size);
    if (failure != 0) {
      close(c.fd);
      return false;
    }
    c.connecting = false;
    news.notes.push_back("channel: linked with " + target_.text);
    return true;
  }
  bool open = true;
  if (revents & (POLLIN | POLLHUP | POLLERR)) open = Read(c, news);
  if (open && (revents & POLLOUT)) open = Write(c);
  if (!open) Close(c, news);
  return open;
}

void PeerSocket::TryConnect(int64_t now, PeerNews& news) {
  connectDue_ = INT64_MAX;
  const int fd = socket(target_.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    connectDue_ = now + kReconnectMs;
    return;
  }
  Connection c;
  c.fd = fd;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&target_.address), target_.length) == 0) {
    news.notes.push_back("channel: linked with " + target_.text);
  } else if (errno == EINPROGRESS) {
    c.connecting = true;
  } else {
    close(fd);
    connectDue_ = now + kReconnectMs;
    return;
  }
  connections_.push_back(std::move(c));
}

void PeerSocket::Accept(PeerNews& news) {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    Connection c;
    c.fd = fd;
    connections_.push_back(std::move(c));
    news.notes.push_back("channel: a stand-in linked");
  }
}

// False when the connection has ended or broke the line format.
bool PeerSocket::Read(Connection& c, PeerNews& news) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(c.fd, buffer, sizeof buffer);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    c.in.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = c.in.find('\n')) != std::string::npos;) {
      if (auto event = DecodeAirEvent(std::string_view(c.in).substr(0, end))) {
        c.stations.insert(event->from);
        news.heard.push_back(std::move(*event));
      } else {
        news.notes.push_back("channel: a line of no meaning ignored");
      }
      c.in.erase(0, end + 1);
    }
    if (c.in.size() > kLongestLine) return false;
  }
}

bool PeerSocket::Write(Connection& c) {
  while (!c.out.empty()) {
    const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    c.out.erase(0, static_cast<size_t>(n));
  }
  return true;
}

void PeerSocket::Close(Connection& c, PeerNews& news) {
  close(c.fd);
  news.notes.push_back("channel: a stand-in left");
  news.gone.insert(news.gone.end(), c.stations.begin(), c.stations.end());
}

void PeerSocket::Send(const AirEvent& event) {
  const std::string line = EncodeAirEvent(event);
  for (Connection& c : connections_) {
    if (c.connecting) continue;
    c.out += line;
    if (!Write(c) || c.out.size() > kMostQueued) {
      shutdown(c.fd, SHUT_RDWR);  // the next service reads its end and drops it
      c.out.clear();
    }
  }
}

}  // namespace pk232sim
