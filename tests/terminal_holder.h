// A child process that has a tty as its controlling terminal, as a shell has its
// terminal, until it is released.
#pragma once

#include <sys/types.h>

#include <string>

class TerminalHolder {
 public:
  explicit TerminalHolder(const std::string& path);
  ~TerminalHolder();
  TerminalHolder(const TerminalHolder&) = delete;
  TerminalHolder& operator=(const TerminalHolder&) = delete;

  pid_t Pid() const { return pid_; }
  // Lets the child end and waits for it: nobody has the tty any more.
  void Release();

 private:
  pid_t pid_ = -1;
  int done_ = -1;  // the child ends when this closes
};
