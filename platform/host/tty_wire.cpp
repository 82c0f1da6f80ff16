// The Linux tty behind a UART. Every system call goes through RetryOnInterrupt; a
// failure to open becomes one short notice for the operator. A terminal that is some
// process's controlling terminal, or this program's own, is never opened.
#include "platform/host/tty_wire.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/host/cleanups.h"
#include "platform/host/controlling_tty.h"
#include "platform/host/sys_call.h"
#include "platform/host/termios2.h"

namespace platform {
namespace {

// A device that takes nothing for this long loses the byte it holds (the driver sends
// without looking at CTS).
constexpr int kSendWaitMs = 1000;
// Bytes held here ahead of the line's pace; beyond them the device is not read, and the
// kernel's buffer and the line's flow control hold the rest.
constexpr size_t kReceiveLimit = 65536;
// How late an adapter's chunk may come after its period.
constexpr uint64_t kChunkLateUs = 4000;
// A chunk under three quarters of the one before is short: an adapter's chunks at the
// line rate differ by a byte or two of its timer's jitter.
constexpr size_t kShortChunkIn = 3, kShortChunkOf = 4;

struct StandardRate {
  uint32_t baud;
  speed_t code;
};
constexpr std::array<StandardRate, 30> kStandardRates{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

// Never destroyed: a wire closed by a static destructor at exit still finds it.
std::vector<TtyWire*>& OpenTtys() {
  static auto* ttys = new std::vector<TtyWire*>;
  return *ttys;
}

void CloseAllTtys() {
  const std::vector<TtyWire*> ttys = OpenTtys();
  for (TtyWire* tty : ttys) tty->Close();
}

void NoteOpen(TtyWire* tty) {
  static bool cleanupAdded = false;
  if (!cleanupAdded) AddPlatformCleanup(&CloseAllTtys);
  cleanupAdded = true;
  OpenTtys().push_back(tty);
}

void NoteClosed(TtyWire* tty) {
  std::erase(OpenTtys(), tty);
}

// The group whose members may open the device, for the hint in a refusal.
std::string DeviceGroup(const std::string& device) {
  struct stat st {};
  if (stat(device.c_str(), &st) != 0 || st.st_gid == 0) return {};
  const group* g = getgrgid(st.st_gid);
  return g ? g->gr_name : "";
}

std::string RefusalText(const std::string& label, const std::string& device, int error) {
  const std::string port = label + ": " + device;
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
      return port + ": no such device";
    case EBUSY:
    case EWOULDBLOCK:
      return port + " is in exclusive use by another program";
    case EACCES:
    case EPERM: {
      const std::string group = DeviceGroup(device);
      return port + ": permission denied" +
             (group.empty() ? "" : " (join the " + group + " group)");
    }
    case ENOTTY:
      return port + " is not a serial device";
    default:
      return port + ": " + std::strerror(error);
  }
}

}  // namespace

void ApplyFraming(termios& t, const LineSettings& line, bool hardwareFlow) {
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);  // bytes with errors are kept as they come
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD | (hardwareFlow ? CRTSCTS : 0);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= kSizes[std::clamp<int>(line.dataBits, 5, 8) - 5];
  if (line.stopBits >= 2) t.c_cflag |= CSTOPB;
  switch (line.parity) {
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'M':
      t.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

TtyWire::TtyWire(std::string label, std::string path, std::string lockDir, bool hardwareFlow)
    : label_(std::move(label)),
      path_(std::move(path)),
      lockDir_(std::move(lockDir)),
      hardwareFlow_(hardwareFlow) {}

TtyWire::~TtyWire() {
  Close();
}

bool TtyWire::Open() {
  notice_.clear();
  if (fd_ >= 0) return true;
  char resolved[PATH_MAX];
  if (!realpath(path_.c_str(), resolved)) return Refuse(-1, errno);
  device_ = resolved;
  if (InUseAsTerminal()) return false;
  if (lock_.Take(lockDir_, LockDeviceName(device_)) == UucpLock::Result::kHeldByOther) {
    notice_ = label_ + ": " + device_ + " is locked by process " + std::to_string(lock_.OwnerPid());
    return false;
  }
  const int fd = RetryOnInterrupt(
      [&] { return open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return Refuse(fd, errno);
  if (RetryOnInterrupt([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0) return Refuse(fd, errno);
  if (tcgetattr(fd, &original_) != 0) return Refuse(fd, errno);
  ioctl(fd, TIOCEXCL);
  fd_ = fd;
  modemLines_ = true;
  lineInputsMs_.reset();
  EventSourceChanged();
  if (!ApplyLine()) return Refuse(std::exchange(fd_, -1), errno);
  NoteOpen(this);
  return true;
}

bool TtyWire::InUseAsTerminal() {
  struct stat st {};
  if (stat(device_.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const TerminalOwner owner = ControllingOwner(st.st_rdev);
  if (owner.ownTerminal) {
    notice_ = label_ + ": " + device_ + " is this program's own terminal";
  } else if (owner.process != 0) {
    notice_ =
        label_ + ": " + device_ + " is the terminal of process " + std::to_string(owner.process);
  }
  return !notice_.empty();
}

bool TtyWire::Refuse(int fd, int error) {
  if (fd >= 0) close(fd);
  lock_.Release();
  notice_ = RefusalText(label_, device_.empty() ? path_ : device_, error);
  return false;
}

bool TtyWire::ApplyLine() {
  termios t = original_;
  ApplyFraming(t, line_, hardwareFlow_);
  const auto standard = std::find_if(kStandardRates.begin(), kStandardRates.end(),
                                     [&](const StandardRate& r) { return r.baud == line_.baud; });
  const bool custom = standard == kStandardRates.end();
  cfsetispeed(&t, custom ? B38400 : standard->code);
  cfsetospeed(&t, custom ? B38400 : standard->code);
  if (RetryOnInterrupt([&] { return tcsetattr(fd_, TCSADRAIN, &t); }) != 0) return false;
  return !custom || SetAnyBaud(fd_, line_.baud);
}

void TtyWire::Close() {
  if (fd_ < 0) return;
  // A device that has gone answers EIO here: nothing to restore then.
  RetryOnInterrupt([&] { return tcdrain(fd_); });
  tcflush(fd_, TCIOFLUSH);
  RetryOnInterrupt([&] { return tcsetattr(fd_, TCSANOW, &original_); });
  ioctl(fd_, TIOCNXCL);
  close(fd_);  // releases the flock
  fd_ = -1;
  EventSourceChanged();
  lock_.Release();
  received_.clear();
  released_ = 0;
  streaming_ = watchedRun_ = false;
  chunkDueUs_.reset();
  lastReadUs_.reset();
  pending_.reset();
  NoteClosed(this);
}

void TtyWire::Hangup() {
  Close();
}

// The byte waiting before this one had its time: a driver that looked at CTS would not
// have sent.
void TtyWire::Send(uint8_t byte) {
  if (fd_ < 0) return;
  if (!WritePending(kSendWaitMs)) ++lost_;
  pending_ = byte;
  WritePending(0);
}

// True when no byte waits any more.
bool TtyWire::WritePending(int waitMs) {
  while (pending_ && fd_ >= 0) {
    const ssize_t n = RetryOnInterrupt([&] { return write(fd_, &*pending_, 1); });
    if (n == 1) {
      pending_.reset();
      break;
    }
    if (n < 0 && errno != EAGAIN) {
      Hangup();
      break;
    }
    pollfd p{fd_, POLLOUT, 0};
    if (waitMs == 0 || RetryOnInterrupt([&] { return poll(&p, 1, waitMs); }) <= 0) return false;
  }
  pending_.reset();
  return true;
}

void TtyWire::SetLine(const LineSettings& line) {
  line_ = line;
  pace_.SetLine(line);
  if (fd_ >= 0 && !ApplyLine() && errno == EIO) Hangup();
}

void TtyWire::SetModemLines(bool dtr, bool rts) {
  rts_ = rts;
  if (fd_ < 0) return;
  // A pseudo-terminal has no modem lines (ENOTTY, EINVAL): nothing to drive then.
  const int up = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  const int down = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (up) ioctl(fd_, TIOCMBIS, &up);
  if (down) ioctl(fd_, TIOCMBIC, &down);
}

// Sampled at every wake: a byte held in the transmitter is tried again, and the lines
// are read at most once a millisecond.
ModemInputs TtyWire::ReadModemInputs() {
  if (fd_ < 0) return {};
  WritePending(0);
  ModemInputs in = LineInputs();
  in.cts = in.cts && !pending_;
  return in;
}

// Without modem lines (a pseudo-terminal) the far side counts as ready.
ModemInputs TtyWire::LineInputs() {
  if (!modemLines_ || lineInputsMs_ == NowMs()) return modemLines_ ? lineInputs_ : ModemInputs{};
  int bits = 0;
  if (ioctl(fd_, TIOCMGET, &bits) != 0) {
    modemLines_ = false;
    return {};
  }
  lineInputsMs_ = NowMs();
  lineInputs_ = ModemInputs{.cts = bool(bits & TIOCM_CTS),
                            .dsr = bool(bits & TIOCM_DSR),
                            .ri = bool(bits & TIOCM_RNG),
                            .dcd = bool(bits & TIOCM_CAR)};
  return lineInputs_;
}

bool TtyWire::Receive(uint8_t& byte) {
  if (released_ == 0 || !rts_) return false;
  byte = received_.front();
  received_.pop_front();
  released_--;
  return true;
}

// While the pace still holds bytes, or a stream is coming in, a due time wakes the
// machine anyway and the device is looked at then; it is watched again once a look finds
// nothing, so a steady stream costs a wakeup a step, not a byte. The bytes of one read
// after a quiet line (an answer) leave it watched: what comes next makes them a stream.
// So do the chunks of a stream that comes in chunks, each of which wakes the machine.
int TtyWire::PollFd() const {
  if (!rts_) return -1;
  const bool watched = watchedRun_ || (Unreleased() == 0 && !streaming_);
  return received_.size() < kReceiveLimit && watched ? fd_ : -1;
}

// While a stream is looked at, what the pace holds waits for the next look, so that
// each wake hands over a step of the stream with what came meanwhile. A stream in
// chunks is over when its next chunk is late.
std::optional<uint64_t> TtyWire::DueMs() const {
  if (!rts_) return std::nullopt;
  std::optional<uint64_t> dueUs = pace_.NextDueUs(Unreleased());
  if (streaming_ && !watchedRun_) dueUs = std::max(dueUs.value_or(0), lookUs_);
  if (!dueUs && streaming_) dueUs = chunkDueUs_.value_or(lookUs_);
  if (!dueUs) return std::nullopt;
  return (*dueUs + 999) / 1000;
}

// A run read while nothing was held has at most a late hand-over's worth due at once,
// so only a run the pace holds can fall due in a bigger heap while a short Delay lets it
// wait; while the device is watched nothing comes unseen, so a run of at most a FIFO's
// worth waits for its end. A stream that is not watched is looked at at its step in a
// short Delay too: bytes read late would start their run late, and the stream would
// trail the line from then on by the Delay's length.
std::optional<uint64_t> TtyWire::CatchUpDueMs() const {
  if (!rts_) return std::nullopt;
  if (PollFd() >= 0 && Unreleased() <= kLateHandOverCharacters) return std::nullopt;
  if (std::optional<uint64_t> latestUs = pace_.LatestDueUs(Unreleased())) return *latestUs / 1000;
  if (streaming_) return DueMs();
  return std::nullopt;
}

// What came while the device was not watched continues the run on the line: it is read
// before the pace hands over, so that a late hand-over (the end of a short Delay) finds
// it due as well, and the stream falls no further behind the host. A watched device
// that reported nothing by the step's look has nothing to read.
void TtyWire::Service(short revents) {
  if (fd_ < 0 || !rts_) return;
  if (revents != 0 || (!watchedRun_ && (Unreleased() > 0 || streaming_))) {
    Look(revents);
  } else if (streaming_ && NowMs() * 1000 >= chunkDueUs_.value_or(lookUs_)) {
    streaming_ = false;
    chunkDueUs_.reset();
  }
  if (fd_ < 0) return;
  released_ += pace_.TakeDue(Unreleased(), NowMs() * 1000);
  EndWatchedRun();
}

// A run read while the device stays watched is over once it is handed over: nothing
// can come unseen, so the stream ends in the same wake rather than at a look of its own.
// A stream in chunks goes on until its next chunk is late.
void TtyWire::EndWatchedRun() {
  if (watchedRun_ && Unreleased() == 0 && !chunkDueUs_) streaming_ = watchedRun_ = false;
}

// A look when due finds what came since the look before. Bytes that woke the machine
// keep it watched, so that a stream that comes in chunks wakes it once a chunk, unless
// they came within a step of the read before: such a stream is looked at a step later,
// where each of its bytes would wake the machine.
void TtyWire::Look(short revents) {
  const bool watchedBefore = !streaming_ || chunkDueUs_;
  const uint64_t nowUs = NowMs() * 1000;
  const std::optional<uint64_t> lastReadUs = lastReadUs_;
  const bool often = revents != 0 && lastReadUs && nowUs < *lastReadUs + kHandOverStepUs;
  const size_t got = ReadDevice(revents);
  streaming_ = got > 0 && fd_ >= 0;
  watchedRun_ = streaming_ && watchedBefore && !often;
  chunkDueUs_ = watchedRun_ && revents != 0 && lastReadUs
                    ? NextChunkDueUs(*lastReadUs, got, nowUs)
                    : std::nullopt;
  chunkBytes_ = got;
  lookedUs_ = nowUs;
  lookUs_ = nowUs + kHandOverStepUs;
}

// A chunk whose time on the line fills the time since the read before found the line
// busy until it was read: the stream goes on, and its next chunk comes a period later.
// One that fills less of it (the last of a stream, or an answer) ends it at once, and so
// does one well short of the chunk before, which a sender that ran dry flushed early.
std::optional<uint64_t> TtyWire::NextChunkDueUs(uint64_t lastReadUs, size_t count,
                                                uint64_t nowUs) const {
  const uint64_t periodUs = nowUs - std::min(nowUs, lastReadUs);
  if (periodUs > count * CharacterTimeUs(line_) + kChunkLateUs) return std::nullopt;
  if (count * kShortChunkOf < chunkBytes_ * kShortChunkIn) return std::nullopt;
  return nowUs + periodUs + kChunkLateUs;
}

// Returns how many bytes were read.
size_t TtyWire::ReadDevice(short revents) {
  std::array<uint8_t, 4096> chunk;
  size_t got = 0;
  while (received_.size() < kReceiveLimit) {
    const size_t room = std::min(chunk.size(), kReceiveLimit - received_.size());
    const ssize_t n = RetryOnInterrupt([&] { return read(fd_, chunk.data(), room); });
    if (n > 0) {
      const uint64_t nowUs = NowMs() * 1000;
      pace_.Arrived(Unreleased(), revents == 0 ? lookedUs_ : 0, nowUs);
      lastReadUs_ = nowUs;
      // At the back, where the deque's last block has room: an insert into an empty
      // deque takes its front and a new block each time.
      std::copy_n(chunk.begin(), n, std::back_inserter(received_));
      got += size_t(n);
      if (size_t(n) < room) return got;
      continue;
    }
    // Nothing more for now, unless the device reported that it hung up. End of file and
    // EIO mean the adapter is gone (a pseudo-terminal's master closed, a USB pull-out).
    if (n < 0 && errno == EAGAIN && !(revents & (POLLHUP | POLLERR | POLLNVAL))) return got;
    Hangup();
    return got;
  }
  return got;
}

}  // namespace platform
