/*
 * Plays the far end of a serial line. The constructor opens both ends, ReadUntil fills the timed
 * byte list, and Text and MsBetween only read that list, so without a ReadUntil call nothing is
 * received.
 */
#include "pty_peer.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

PtyPeer::PtyPeer() {
  char name[256];
  termios raw{};
  // Raw mode keeps the line discipline from echoing bytes or translating CR and LF.
  cfmakeraw(&raw);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) throw std::runtime_error("openpty");
  slavePath_ = name;
}

PtyPeer::~PtyPeer() {
  close(master_);
  close(slave_);
}

bool PtyPeer::ReadUntil(const std::string& needle, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The search covers everything received since construction, so older text can satisfy it without
  // a read.
  while (Text().find(needle) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    // A timeout or an interrupted poll only loops back; the deadline check above decides when to
    // give up.
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    uint8_t buffer[512];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    const auto now = std::chrono::steady_clock::now();
    // Bytes from one read share one arrival time, so MsBetween gives 0 within such a batch.
    for (ssize_t i = 0; i < n; ++i) bytes_.push_back({now, buffer[i]});
  }
  return true;
}

void PtyPeer::Write(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
    throw std::runtime_error("write to pty");
  }
}

std::string PtyPeer::Text() const {
  std::string s;
  for (const TimedByte& b : bytes_) s += char(b.byte);
  return s;
}

double PtyPeer::MsBetween(size_t from, size_t to) const {
  return std::chrono::duration<double, std::milli>(bytes_.at(to).at - bytes_.at(from).at).count();
}
