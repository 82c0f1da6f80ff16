// posix_openpt, grantpt, unlockpt; the slave in raw mode so that the line discipline
// neither echoes nor translates a byte.
#include "sim/pty_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pk232sim {

namespace {
// Opens both ends of a pseudo-terminal, gives the slave a findable name and moves bytes at the
// master end. Opening fills the PtyLink step by step and leaves it half filled on failure, so
// ClosePtyLink is due in either case. Error texts are built from errno, so they must be made
// directly after the failing call.
std::string Failed(const char* call, const std::string& what) {
  return std::string(call) + " " + what + ": " + std::strerror(errno);
}

bool MakeSlaveRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  // CLOCAL ignores modem lines, which a pty does not have; CREAD lets input through.
  t.c_cflag |= CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}
}  // namespace

bool OpenPtyLink(PtyLink& link, std::string& error) {
  // O_NONBLOCK lets the read and write loops of the callers end when nothing more fits or comes.
  // O_NOCTTY keeps the pty from becoming the controlling terminal.
  link.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (link.master < 0) return error = Failed("posix_openpt", ""), false;
  // Both must succeed before the slave can be opened.
  if (grantpt(link.master) != 0 || unlockpt(link.master) != 0) {
    return error = Failed("grantpt/unlockpt", ""), false;
  }
  const char* name = ptsname(link.master);
  if (name == nullptr) return error = Failed("ptsname", ""), false;
  // Copied at once, because ptsname returns a static buffer that a later call overwrites.
  link.slavePath = name;
  // Holding the slave open here keeps the raw settings and the line alive while client programs
  // come and go.
  link.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (link.slave < 0) return error = Failed("open", link.slavePath), false;
  if (!MakeSlaveRaw(link.slave)) return error = Failed("tcsetattr", link.slavePath), false;
  return true;
}

bool MakeSymlink(PtyLink& link, const std::string& path, std::string& error) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling one left from an earlier run is found and
  // replaced. Anything but a symlink is refused.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      // lstat succeeded, so errno has to be set by hand for the message.
      errno = EEXIST;
      return error = Failed("symlink", path), false;
    }
    unlink(path.c_str());
  }
  if (symlink(link.slavePath.c_str(), path.c_str()) != 0) {
    return error = Failed("symlink", path), false;
  }
  // Noted only after success, so closing removes no path that was refused.
  link.linkPath = path;
  return true;
}

void ClosePtyLink(PtyLink& link) {
  if (!link.linkPath.empty()) unlink(link.linkPath.c_str());
  if (link.slave >= 0) close(link.slave);
  if (link.master >= 0) close(link.master);
  // The reset empties the path and descriptors, so a second close finds nothing to do.
  link = PtyLink{};
}

// Retries only after a signal; a -1 with EAGAIN goes back to the caller as "nothing now".
ssize_t ReadMaster(const PtyLink& link, char* buffer, size_t size) {
  ssize_t n;
  do {
    n = read(link.master, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// May take fewer bytes than offered; the caller keeps the rest.
ssize_t WriteMaster(const PtyLink& link, std::string_view bytes) {
  ssize_t n;
  do {
    n = write(link.master, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace pk232sim
