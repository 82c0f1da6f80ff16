// A pseudo-terminal whose slave side the program opens as its serial device; the test
// reads the master side and keeps every byte with its arrival time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct TimedByte {
  std::chrono::steady_clock::time_point at;
  uint8_t byte;
};

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  // Reads what arrives until the received text contains needle or timeoutMs passes.
  bool ReadUntil(const std::string& needle, int timeoutMs);
  void Write(const std::string& bytes);
  std::string Text() const;
  const std::vector<TimedByte>& Bytes() const { return bytes_; }
  // Milliseconds between the first occurrences of two byte positions.
  double MsBetween(size_t from, size_t to) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::vector<TimedByte> bytes_;
};
