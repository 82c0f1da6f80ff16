#include "terminal_holder.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

TerminalHolder::TerminalHolder(const std::string& path) {
  int ready[2], done[2];
  if (pipe(ready) != 0 || pipe(done) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(open(path.c_str(), O_RDWR), TIOCSCTTY, 0);  // becomes its controlling terminal
    close(done[1]);
    char c;
    [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
    n = read(done[0], &c, 1);
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  done_ = done[1];
  char c;
  [[maybe_unused]] ssize_t n = read(ready[0], &c, 1);
  close(ready[0]);
}

TerminalHolder::~TerminalHolder() {
  Release();
}

void TerminalHolder::Release() {
  if (pid_ <= 0) return;
  close(done_);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
