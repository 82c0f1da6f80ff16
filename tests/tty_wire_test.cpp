// The Linux tty wire against real pseudo-terminals: the line settings the device gets,
// bytes both ways, the UUCP lock and exclusive use, and a device that hangs up and
// comes back.
#include "platform/host/tty_wire.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fake_machine.h"
#include "platform/host/controlling_tty.h"
#include "platform/host/uucp_lock.h"
#include "platform/pc/ports.h"
#include "platform/pc/timer.h"
#include "serial/com_port.h"
#include "terminal_holder.h"

namespace {

using platform::LineSettings;
using platform::TtyWire;

struct Pty {
  Pty() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~Pty() {
    CloseMaster();
    if (slave >= 0) close(slave);
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  // What the device side reads until count bytes came, or a second passed without any:
  // bytes written one by one may arrive in several reads.
  std::string ReadMaster(size_t count) {
    std::string got;
    char buf[64];
    pollfd p{master, POLLIN, 0};
    while (got.size() < count && poll(&p, 1, 1000) > 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
    return got;
  }
  // Bytes from the far side, waited for (boundedly) until the device holds them.
  void Bring(std::string_view bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    pollfd p{slave, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
  }
  int master = -1, slave = -1;
  std::string path;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string HdbPid(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

// Waits (boundedly) for the descriptor to report, and lets the source service it.
void Gather(platform::EventSource& source) {
  pollfd p{source.PollFd(), POLLIN, 0};
  if (poll(&p, 1, 1000) > 0) source.Service(p.revents);
}

class TtyWireTest : public ::testing::Test {
 protected:
  // Two reads of five characters: a stream, looked at at its step.
  void StartStream(TtyWire& wire) {
    pty.Bring("01234");
    Gather(wire);
    pty.Bring("abcde");
    Gather(wire);
  }
  void SetUp() override {
    ASSERT_FALSE(pty.path.empty());
    char folder[] = "/tmp/telvara-lock-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    lockDir = folder;
    // A pseudo-terminal's lock, as minicom names it: /dev/pts/24 is LCK..pts_24.
    ASSERT_TRUE(pty.path.starts_with("/dev/pts/")) << pty.path;
    lockPath = lockDir + "/LCK..pts_" + pty.path.substr(pty.path.rfind('/') + 1);
    // The line's pace in machine time: a test preempted between reading the device and
    // taking what is due finds no more characters due than the line brought.
    platform::UseVirtualClock(0);
  }
  void TearDown() override {
    platform::UseHostClock();
    std::filesystem::remove_all(lockDir);
  }
  void WriteLock(const std::string& text) { std::ofstream(lockPath) << text; }

  Pty pty;
  std::string lockDir, lockPath;
};

TEST_F(TtyWireTest, OpenLocksAndCloseRestores) {
  termios found{};
  tcgetattr(pty.slave, &found);
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  EXPECT_EQ(FileText(lockPath), HdbPid(getpid()));
  termios raw{};
  tcgetattr(pty.slave, &raw);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
  EXPECT_TRUE(raw.c_cflag & CLOCAL);

  wire.Close();
  EXPECT_FALSE(std::filesystem::exists(lockPath));
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
}

struct FramingCase {
  LineSettings line;
  tcflag_t flags;  // of CSIZE | PARENB | PARODD | CMSPAR | CSTOPB
  bool hardwareFlow = false;
};

TEST(UucpLockNameTest, TheDevicePathBelowDevWithUnderscores) {
  const struct {
    const char* device;
    const char* name;
  } cases[] = {{"/dev/ttyUSB0", "ttyUSB0"},
               {"/dev/pts/24", "pts_24"},
               {"/dev/serial/by-id/usb-FTDI-if00", "serial_by-id_usb-FTDI-if00"},
               {"/tmp/sim/pk232", "pk232"}};
  for (const auto& c : cases) EXPECT_EQ(platform::LockDeviceName(c.device), c.name) << c.device;
}

TEST(TtyFramingTest, LineSettingsBecomeRawTermios) {
  const FramingCase cases[] = {
      {{9600, 7, 'E', 2}, CS7 | PARENB | CSTOPB},
      {{9600, 8, 'O', 1}, CS8 | PARENB | PARODD},
      {{9600, 8, 'N', 1}, CS8, true},
      {{9600, 5, 'N', 1}, CS5},
      {{9600, 6, 'M', 1}, CS6 | PARENB | PARODD | CMSPAR},
      {{9600, 8, 'S', 2}, CS8 | PARENB | CMSPAR | CSTOPB},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.line.dataBits) << c.line.parity);
    termios t{};
    t.c_cflag = CRTSCTS | PARENB | CS8;
    t.c_iflag = IXON | IXOFF | ICRNL;
    t.c_lflag = ICANON | ECHO;
    platform::ApplyFraming(t, c.line, c.hardwareFlow);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.flags);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS),
              tcflag_t(CLOCAL | CREAD | (c.hardwareFlow ? CRTSCTS : 0)));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  }
}

struct RateCase {
  LineSettings line;
  speed_t speed;
};

// A pseudo-terminal keeps the rate and the stop bits it is given (it forces CS8 and
// no parity, hence the table above).
TEST_F(TtyWireTest, RateAndStopBitsReachTheDevice) {
  const RateCase cases[] = {
      {{9600, 8, 'N', 2}, B9600},
      {{115200, 8, 'N', 1}, B115200},
      {{110, 8, 'N', 1}, B110},
      {{7200, 8, 'N', 1}, CBAUDEX},  // CBAUDEX alone is BOTHER: any rate
  };
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.line.baud);
    wire.SetLine(c.line);
    termios t{};
    tcgetattr(pty.slave, &t);
    EXPECT_EQ(t.c_cflag & CBAUD, c.speed);
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.line.stopBits == 2);
  }
}

TEST_F(TtyWireTest, BytesBothWays) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // a pseudo-terminal has none: tolerated
  const platform::ModemInputs in = wire.ReadModemInputs();
  EXPECT_TRUE(in.cts && in.dsr && in.dcd);
  wire.Send('O');
  wire.Send('P');
  EXPECT_EQ(pty.ReadMaster(2), "OP");
  ASSERT_EQ(write(pty.master, "xy", 2), 2);
  Gather(wire);
  std::string got;
  for (uint8_t b; wire.Receive(b);) got += char(b);
  EXPECT_EQ(got, "x") << "the second character is still on the line";
  platform::Delay(3);
  wire.Service(0);
  for (uint8_t b; wire.Receive(b);) got += char(b);
  EXPECT_EQ(got, "xy");
}

// RTS low: nothing is read from the device, so the kernel's buffer fills and the far
// side's writer is held; raised again, every byte comes, in order.
TEST_F(TtyWireTest, RtsLowHoldsTheDeviceAndNothingIsLost) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, false);
  fcntl(pty.master, F_SETFL, O_NONBLOCK);
  std::string burst;
  for (int i = 0; burst.size() < 150000; ++i) burst += "line " + std::to_string(i) + "\r";
  size_t written = 0;
  for (ssize_t n; (n = write(pty.master, burst.data() + written, burst.size() - written)) > 0;) {
    written += size_t(n);
  }
  ASSERT_EQ(errno, EAGAIN) << "the kernel holds the writer";
  ASSERT_LT(written, burst.size());
  EXPECT_EQ(wire.PollFd(), -1);
  EXPECT_EQ(wire.DueMs(), std::nullopt);
  uint8_t byte = 0;
  EXPECT_FALSE(wire.Receive(byte));

  wire.SetModemLines(true, true);
  std::string got;
  for (int step = 0; got.size() < burst.size() && step < 100000; ++step) {
    const ssize_t n = write(pty.master, burst.data() + written, burst.size() - written);
    if (n > 0) written += size_t(n);
    pollfd p{wire.PollFd(), POLLIN, 0};
    if (p.fd >= 0 && poll(&p, 1, 0) > 0) wire.Service(p.revents);
    platform::Delay(10);
    wire.Service(0);
    for (uint8_t b; wire.Receive(b);) got += char(b);
  }
  EXPECT_TRUE(got == burst) << got.size() << " of " << burst.size();
}

// A byte the device does not take waits in the transmitter with CTS low, and goes once
// the far side reads; one sent regardless while it waits pushes it out after a second,
// counted as lost.
TEST_F(TtyWireTest, AByteTheDeviceDoesNotTakeHoldsCtsLow) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);
  size_t sent = 0;
  for (; wire.ReadModemInputs().cts && sent < 1000000; ++sent) wire.Send(uint8_t('a' + sent % 26));
  ASSERT_FALSE(wire.ReadModemInputs().cts) << "the far side stopped reading";
  EXPECT_EQ(wire.TakeLostBytes(), 0u);
  EXPECT_EQ(pty.ReadMaster(sent - 1).size(), sent - 1);
  EXPECT_TRUE(wire.ReadModemInputs().cts) << "the held byte went";
  EXPECT_EQ(pty.ReadMaster(1).size(), 1u);

  for (sent = 0; wire.ReadModemInputs().cts && sent < 1000000; ++sent) wire.Send('b');
  wire.Send('c');
  EXPECT_EQ(wire.TakeLostBytes(), 1u);
  EXPECT_EQ(wire.TakeLostBytes(), 0u) << "taken once";
}

// One read after a quiet line (an answer) leaves the device watched, and what comes
// next makes it a stream. A stream is looked at a step after each look that found bytes,
// not watched, where each of its bytes would wake the machine; what reached the device
// meanwhile follows the held bytes on the line, so a hand-over that comes late (after a
// short Delay) finds all the line could have brought by then, up to a late hand-over's
// worth, and the stream falls no further behind the host. A look that finds nothing
// watches the device again.
TEST_F(TtyWireTest, AStreamIsLookedAtEveryStepAndCaughtUpWhenLate) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  pty.Bring("01234");
  Gather(wire);
  EXPECT_GE(wire.PollFd(), 0) << "one read after a quiet line: still watched";
  EXPECT_EQ(wire.DueMs(), 4u) << "the pace's step: when the next three are in";
  pty.Bring("abcde");
  Gather(wire);
  EXPECT_EQ(wire.PollFd(), -1) << "a stream is looked at, not watched";
  pty.Bring("ABCD");
  platform::UseVirtualClock(14);  // 14 characters' time at 9600 baud
  wire.Service(0);
  std::string got;
  for (uint8_t b; wire.Receive(b);) got += char(b);
  EXPECT_EQ(got, "01234abcdeABCD");
  EXPECT_EQ(wire.PollFd(), -1);
  EXPECT_EQ(wire.DueMs(), 14u + platform::kHandOverStepUs / 1000) << "the next look";
  platform::UseVirtualClock(*wire.DueMs());
  wire.Service(0);
  EXPECT_GE(wire.PollFd(), 0) << "nothing came: the line is quiet and watched";
  EXPECT_EQ(wire.DueMs(), std::nullopt);
}

// A stream handed over whole is still looked at at its step when a short Delay waits:
// read only at the Delay's end, its next bytes would start their run late and the
// stream trail the line by that much for as long as it lasts.
TEST_F(TtyWireTest, AStreamIsLookedAtItsStepDuringAShortDelay) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  StartStream(wire);
  pty.Bring("ABCD");
  platform::UseVirtualClock(14);
  wire.Service(0);
  for (uint8_t b; wire.Receive(b);) {
  }
  ASSERT_EQ(wire.PollFd(), -1) << "a stream is looked at, not watched";
  EXPECT_EQ(wire.CatchUpDueMs(), wire.DueMs()) << "the look ends the Delay's wait";
}

// A machine that did not run for 15 s (stopped, or held by a blocking write) finds a
// stream's bytes waiting in the device: it is handed the line's credit, a FIFO's worth a
// look, then the rest at the line's rate, so the driver's XOFF as its ring fills comes
// in time.
TEST_F(TtyWireTest, AfterAStallAStreamComesAtTheLinesRate) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  StartStream(wire);
  pty.Bring(std::string(2000, 'x'));
  const auto received = [&] {
    size_t count = 0;
    for (uint8_t b; wire.Receive(b);) ++count;
    return count;
  };
  platform::UseVirtualClock(15000);
  wire.Service(0);
  EXPECT_EQ(received(), 1 + platform::kLateHandOverCharacters);
  size_t taken = 0;
  for (std::optional<uint64_t> due; (due = wire.DueMs()) && *due <= 15000 + 1000;) {
    platform::UseVirtualClock(*due);
    wire.Service(0);
    taken += received();
    ASSERT_LE(taken, (*due - 15000) * 1000 / 1041 + platform::kLineCreditCharacters -
                         platform::kLateHandOverCharacters)
        << "faster than the line at " << *due;
  }
  EXPECT_GE(taken, 1000000u / 1041 - 4) << "a second's worth at 9600 baud, to the last step";
}

// While the device is watched nothing can come unseen, so a short Delay lets an answer
// wait for its end whole and wakes the machine once for it; bytes that come after it
// make a stream, which a late hand-over's bound holds again.
TEST_F(TtyWireTest, AnAnswerAfterAQuietLineIsHandedOverAtTheDelaysEnd) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  const std::string answer = "\x01OOPPt0R\x17";
  pty.Bring(answer);
  Gather(wire);
  EXPECT_EQ(wire.CatchUpDueMs(), std::nullopt) << "the Delay's end will do";
  platform::UseVirtualClock(30);
  wire.Service(0);
  std::string got;
  for (uint8_t b; wire.Receive(b);) got += char(b);
  EXPECT_EQ(got, answer);
  EXPECT_FALSE(wire.Streaming()) << "nothing came by the step's look: the line is quiet";

  pty.Bring(answer);
  Gather(wire);
  pty.Bring("more");
  Gather(wire);
  EXPECT_EQ(wire.PollFd(), -1);
  EXPECT_TRUE(wire.CatchUpDueMs()) << "a stream: the late hand-over's bound";
}

// Each wake of a stream is a step: what the pace holds waits for the stream's next look,
// and what a look finds while nothing is held was on the line since the look before, so
// it is handed over as the line brought it, not a step behind.
TEST_F(TtyWireTest, AStepsLookHandsOverWhatCameSinceTheLastOne) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  const uint64_t step = platform::kHandOverStepUs / 1000;
  pty.Bring("ab");
  Gather(wire);
  pty.Bring("c");
  Gather(wire);
  EXPECT_EQ(wire.DueMs(), step) << "the held two wait for the stream's next look";
  pty.Bring("d");
  platform::UseVirtualClock(step);
  wire.Service(0);
  std::string got;
  for (uint8_t b; wire.Receive(b);) got += char(b);
  EXPECT_EQ(got, "abcd");
  pty.Bring("efg");
  platform::UseVirtualClock(2 * step);
  wire.Service(0);
  for (uint8_t b; wire.Receive(b);) got += char(b);
  EXPECT_EQ(got, "abcdefg") << "all three came since the look before";
}

// A stream that comes in chunks (a USB adapter's latency timer) wakes the machine once a
// chunk: each is handed over in the look its arrival makes, and the device stays
// watched, with no look of its own before the next chunk is late. The stream goes on
// while its chunks fill their period, and ends with one that does not, with one well
// short of the chunk before, or when the next one is late.
TEST_F(TtyWireTest, AStreamInChunksIsHandedOverChunkByChunk) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  const auto received = [&] {
    std::string got;
    for (uint8_t b; wire.Receive(b);) got += char(b);
    return got;
  };
  const auto chunkAt = [&](uint64_t ms, const std::string& bytes) {
    platform::UseVirtualClock(ms);
    pty.Bring(bytes);
    Gather(wire);
    EXPECT_EQ(received(), bytes) << "at " << ms;
    EXPECT_GE(wire.PollFd(), 0) << "watched at " << ms;
  };
  chunkAt(1000, "answer");
  EXPECT_FALSE(wire.Streaming()) << "one read after a quiet line is no stream";
  EXPECT_EQ(wire.DueMs(), std::nullopt);
  chunkAt(1017, "0123456789abcdef");
  EXPECT_TRUE(wire.Streaming()) << "16 characters' time in 17 ms: the line was busy";
  EXPECT_EQ(wire.DueMs(), 1017u + 17 + 4) << "no look before the next chunk is late";
  chunkAt(1034, "ghijklmnopqrstuv");
  EXPECT_EQ(wire.DueMs(), 1034u + 17 + 4);
  platform::UseVirtualClock(1055);
  wire.Service(0);
  EXPECT_FALSE(wire.Streaming()) << "the next chunk is late: the stream is over";
  EXPECT_EQ(wire.DueMs(), std::nullopt);
  chunkAt(1072, "0123456789abcdef");
  chunkAt(1089, "ghijklmnopqrstuv");
  EXPECT_TRUE(wire.Streaming());
  chunkAt(1106, "wxyz");
  EXPECT_FALSE(wire.Streaming()) << "a chunk that fills a quarter of its period ends it";
  chunkAt(1150, "0123456789abcdef");
  chunkAt(1167, "ghijklmnopqrstuv");
  chunkAt(1183, "wxyzABCDEFGHIJ");
  EXPECT_TRUE(wire.Streaming()) << "two characters short: the adapter's timer, not the end";
  chunkAt(1192, "KLMNOPQR");
  EXPECT_FALSE(wire.Streaming())
      << "half the chunk before, though it fills its period: the sender ran dry";
}

// A short Delay lets the pace's run wait, but not until more than a FIFO's worth has
// fallen due: the driver's XOFF near a full ring would come too late for its room.
TEST_F(TtyWireTest, ALateHandOverHoldsAtMostAFifosWorth) {
  TtyWire wire("COM2", pty.path, lockDir);
  ASSERT_TRUE(wire.Open()) << wire.Notice();
  wire.SetModemLines(true, true);  // RTS up: the device may send
  EXPECT_EQ(wire.CatchUpDueMs(), std::nullopt) << "nothing held: the Delay's end will do";
  pty.Bring(std::string(40, 'x'));
  Gather(wire);
  ASSERT_TRUE(wire.CatchUpDueMs());
  platform::UseVirtualClock(*wire.CatchUpDueMs());
  wire.Service(0);
  size_t got = 0;
  for (uint8_t b; wire.Receive(b);) ++got;
  EXPECT_GE(got, platform::kLateHandOverCharacters - 1);
  EXPECT_LE(got, platform::kLateHandOverCharacters);
  EXPECT_TRUE(wire.Streaming()) << "the line is quiet, but the pace holds the rest";
}

TEST_F(TtyWireTest, StaleLocksAreTakenOver) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  for (const std::string& stale : {HdbPid(child), std::string("garbage\n"), std::string()}) {
    SCOPED_TRACE(stale);
    WriteLock(stale);
    TtyWire wire("COM2", pty.path, lockDir);
    ASSERT_TRUE(wire.Open()) << wire.Notice();
    EXPECT_EQ(FileText(lockPath), HdbPid(getpid()));
  }
}

TEST_F(TtyWireTest, BusyDevicesAreRefusedWithANotice) {
  char device[PATH_MAX];
  ASSERT_NE(realpath(pty.path.c_str(), device), nullptr);
  WriteLock(HdbPid(1));
  TtyWire locked("COM2", pty.path, lockDir);
  EXPECT_FALSE(locked.Open());
  EXPECT_EQ(locked.Notice(), "COM2: " + std::string(device) + " is locked by process 1");
  EXPECT_EQ(FileText(lockPath), HdbPid(1)) << "another's lock is left alone";

  std::filesystem::remove(lockPath);
  const int other = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  TtyWire taken("COM2", pty.path, lockDir);
  EXPECT_FALSE(taken.Open());
  EXPECT_EQ(taken.Notice(),
            "COM2: " + std::string(device) + " is in exclusive use by another program");
  EXPECT_FALSE(std::filesystem::exists(lockPath)) << "the refused open leaves no lock";
  close(other);
}

TEST_F(TtyWireTest, MissingDeviceIsAbsentForItsReasonAndMissingLockFolderPassedOver) {
  TtyWire missing("COM3", "/dev/telvara-no-such-tty", lockDir);
  EXPECT_FALSE(missing.Open());
  EXPECT_EQ(missing.Notice(), "COM3: /dev/telvara-no-such-tty: no such device");
  TtyWire noLocks("COM2", pty.path, lockDir + "/no-such-folder");
  EXPECT_TRUE(noLocks.Open()) << noLocks.Notice();
}

// A terminal that a process has as its controlling terminal (a shell's, an editor's) is
// never taken over, nor the program's own; once nobody has it, it opens.
TEST_F(TtyWireTest, TerminalsInUseAreRefusedWithTheReason) {
  TerminalHolder shell(pty.path);
  char device[PATH_MAX];
  ASSERT_NE(realpath(pty.path.c_str(), device), nullptr);
  termios before{};
  tcgetattr(pty.slave, &before);
  TtyWire inUse("COM2", pty.path, lockDir);
  EXPECT_FALSE(inUse.Open());
  EXPECT_EQ(inUse.Notice(), "COM2: " + std::string(device) + " is the terminal of process " +
                                std::to_string(shell.Pid()));
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "its echo and line editing are left alone";
  EXPECT_FALSE(std::filesystem::exists(lockPath));

  shell.Release();
  EXPECT_TRUE(inUse.Open()) << inUse.Notice();

  TtyWire own("COM1", "/dev/tty", lockDir);
  EXPECT_FALSE(own.Open());
  EXPECT_EQ(own.Notice(), "COM1: /dev/tty is this program's own terminal");
}

// Processes that end while /proc is read (their stat file answers ESRCH mid-read) end
// the look at them, never the program.
TEST_F(TtyWireTest, ProcessesEndingDuringTheLookAtTerminalsAreNoFailure) {
  char device[PATH_MAX];
  ASSERT_NE(realpath(pty.path.c_str(), device), nullptr);
  struct stat st {};
  ASSERT_EQ(stat(device, &st), 0);
  for (int round = 0; round < 50; ++round) {
    std::vector<pid_t> children;
    for (int i = 0; i < 20; ++i) {
      const pid_t child = fork();
      if (child == 0) _exit(0);
      children.push_back(child);
    }
    EXPECT_NO_THROW(platform::ControllingOwner(st.st_rdev));
    for (pid_t child : children) waitpid(child, nullptr, 0);
  }
}

// The port behind a symlink (as /dev/serial/by-id names are) on the machine: the
// device hangs up, the port reads absent and is no longer polled, and a device that
// appears under the name again is found.
class TtyHangupTest : public FakeMachineTest {
 protected:
  void TearDown() override {
    FakeMachineTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  void Link(const Pty& target) {
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target.path, link);
  }
  // COM2 on the device, opened by the driver at 9600 baud.
  platform::Wire* OpenCom2(const Pty& device) {
    Link(device);
    platform::AttachWire(2, std::make_unique<TtyWire>("COM2", link, folder));
    ComOpen(2, 9600, 8, 'N', 1, 'K');
    return platform::AttachedWire(2);
  }
  std::string folder = [] {
    char name[] = "/tmp/telvara-tty-XXXXXX";
    return std::string(mkdtemp(name));
  }();
  std::string link = folder + "/usb-serial-by-id";
};

TEST_F(TtyHangupTest, HangupMakesThePortAbsentUntilTheDeviceReturns) {
  auto first = std::make_unique<Pty>();
  Link(*first);
  platform::AttachWire(2, std::make_unique<TtyWire>("COM2", link, folder));
  platform::Wire* tty = platform::AttachedWire(2);
  ASSERT_EQ(platform::PortIn(0x2FD), 0x60) << platform::TakeWireNotice(2);
  platform::PortOut(0x2FC, 0x03);  // DTR and RTS: the device may send

  first->CloseMaster();
  Gather(*tty);
  EXPECT_FALSE(tty->IsOpen());
  EXPECT_EQ(tty->PollFd(), -1) << "nothing left to poll: no spinning on the hangup";
  EXPECT_EQ(platform::PortIn(0x2FD), 0xFF);

  Pty second;
  Link(second);
  EXPECT_EQ(platform::PortIn(0x2FD), 0xFF);
  platform::Delay(1000);
  EXPECT_EQ(platform::PortIn(0x2FD), 0x60);
  ASSERT_EQ(write(second.master, "k", 1), 1);
  Gather(*tty);
  platform::Delay(1);
  EXPECT_EQ(platform::PortIn(0x2FD) & 0x01, 0x01) << "data ready from the new device";
  EXPECT_EQ(platform::PortIn(0x2F8), 'k');
}

// On the host's clock the machine waits on the device in the kernel: left alone while
// its line's pace held an answer, the device is watched again once it is handed over,
// so what comes next and the hang-up at the end still end a long wait.
TEST_F(TtyHangupTest, TheDeviceIsWatchedAgainAfterItsPaceHeldBytes) {
  Pty device;
  platform::Wire* tty = OpenCom2(device);
  platform::UseHostClock();
  const auto waitFor = [&](auto done) {
    for (const uint64_t start = platform::NowMs(); !done() && platform::NowMs() - start < 5000;) {
      platform::Halt(1000);
    }
  };
  for (const std::string text : {"\x01OOPPt0R\x17", "next", "and more"}) {
    ASSERT_EQ(write(device.master, text.data(), text.size()), ssize_t(text.size()));
    std::string got;
    waitFor([&] {
      while (ComCharsWaiting() > 0) got += char(ComReadByte());
      return got.size() >= text.size();
    });
    EXPECT_EQ(got, text);
  }
  device.CloseMaster();
  waitFor([&] { return !tty->IsOpen(); });
  EXPECT_FALSE(tty->IsOpen()) << "the hang-up was seen";
}

// A pseudo-terminal hands over kilobytes at once; the driver's ring still receives them
// at 9600 baud's pace and keeps up, so a burst larger than the ring arrives whole.
TEST_F(TtyHangupTest, ABurstLargerThanTheRingArrivesWholeAtTheLinesPace) {
  Pty device;
  platform::Wire* tty = OpenCom2(device);
  fcntl(device.master, F_SETFL, O_NONBLOCK);
  std::string burst;
  for (int i = 0; burst.size() < 10240; ++i) burst += "line " + std::to_string(i) + "\r";
  size_t written = 0;
  std::string got;
  const uint64_t start = platform::NowMs();
  while (got.size() < burst.size() && platform::NowMs() - start < 20000) {
    const ssize_t n = write(device.master, burst.data() + written, burst.size() - written);
    if (n > 0) written += size_t(n);
    pollfd p{tty->PollFd(), POLLIN, 0};
    if (p.fd >= 0 && poll(&p, 1, 0) > 0) tty->Service(p.revents);
    platform::Delay(20);
    while (ComCharsWaiting() > 0) got += char(ComReadByte());
    ASSERT_LE(got.size(), (platform::NowMs() - start) * 1000 / 1041 + 4) << "faster than the line";
  }
  EXPECT_EQ(got, burst);
  EXPECT_GE(platform::NowMs() - start, burst.size() * 1041 / 1000);
}

}  // namespace
