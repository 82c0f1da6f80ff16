// pk232sim as a child process on a pseudo-terminal of its own, with its transcript and
// control channel in a temporary folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& options = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Ends the stand-in (as SIGTERM does) and starts it again on the same link name,
  // with its transcript begun afresh: a controller switched off and on.
  void Stop();
  void Start();
  const std::string& Dir() const { return dir_; }
  std::string LinkPath() const { return dir_ + "/pk232"; }
  // Every byte the stand-in received, in order.
  std::string Received() const;
  // The bodies of the text frames it sent, in order, as the bytes they carried.
  std::string SentText() const;
  // What it put on the air, in order, as the bytes it carried.
  std::string AiredText() const;
  // Its transcript's whole lines.
  std::vector<std::string> Transcript() const;
  // Waits until the received bytes contain needle.
  bool WaitReceived(const std::string& needle, int timeoutMs = 15000) const;
  // A line on the control channel ("connect DL1ABC", "burst 5000", ...).
  void Control(const std::string& line) const;

 private:
  std::string dir_;
  std::vector<std::string> options_;
  pid_t pid_ = -1;
};
