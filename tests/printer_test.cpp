// LPT1 as the print command sees it: raw bytes appended to the device named by
// TELVARA_LPT1 or handed to its command, one command run per job, a write error for
// every byte when the printer is not there, and a printer that takes nothing given up
// after the printer time-out (in virtual time) instead of hanging the program.
#include "platform/dos/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pc/machine.h"
#include "terminal_holder.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // as the program's run has it
    platform::UseVirtualClock(0);
    char name[] = "/tmp/telvara-lptdir-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    platform::ClosePrinter();
    platform::UseHostClock();
    fs::remove_all(dir);
  }
  void Open(const std::string& device) {
    setenv("TELVARA_LPT1", device.c_str(), 1);
    platform::OpenPrinter();
    unsetenv("TELVARA_LPT1");
  }
  fs::path dir;
};

TEST_F(PrinterTest, BytesReachThePrinterUnchangedAfterWhatItHeld) {
  char path[] = "/tmp/telvara-lpt-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "old", 3), 3);
  close(fd);
  Open(path);
  EXPECT_EQ(platform::PrinterWrite("a\tb\r\n\f"), 0);
  EXPECT_EQ(platform::PrinterWrite(uint8_t(0x1A)), 0);
  EXPECT_EQ(platform::PrinterWrite(uint8_t(0xB3)), 0);
  platform::ClosePrinter();
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "olda\tb\r\n\f\x1a\xb3");
  unlink(path);
}

TEST_F(PrinterTest, APrinterThatIsNotThereOrFullFailsEveryWrite) {
  for (const char* device : {"/nonexistent/lpt1", "/dev/full"}) {
    Open(device);
    EXPECT_EQ(platform::PrinterWrite(uint8_t('a')), platform::kDeviceWriteFault) << device;
    EXPECT_EQ(platform::PrinterWrite("\r\n"), platform::kDeviceWriteFault) << device;
  }
}

// A missing name outside /dev becomes a plain file that takes the jobs. A device that
// is not there is no file to make, under /dev or where a link that points nowhere leads:
// every write fails, as for a printer that is not there, and no file appears.
TEST_F(PrinterTest, OnlyAMissingPlainFileIsCreated) {
  const fs::path underDev = "/dev/telvara-lp-" + std::to_string(getpid());
  const fs::path nowhere = dir / "nowhere";
  fs::create_symlink(nowhere, dir / "link");
  const struct {
    fs::path device;
    bool created;
  } cases[] = {{dir / "new.prn", true}, {underDev, false}, {dir / "link", false}};
  for (const auto& c : cases) {
    Open(c.device.string());
    EXPECT_EQ(platform::PrinterWrite("ab") == 0, c.created) << c.device;
    platform::ClosePrinter();
    EXPECT_EQ(fs::exists(c.device), c.created) << c.device;
  }
  EXPECT_EQ(Contents(dir / "new.prn"), "ab");
  EXPECT_FALSE(fs::exists(nowhere));
  fs::remove(underDev);
}

// Each job starts the command anew; the job is complete, its bytes handed over, once
// the job has ended.
TEST_F(PrinterTest, ACommandTakesEachJobOnItsInput) {
  const fs::path out = dir / "jobs";
  Open("|cat >> " + out.string() + "; echo done >> " + out.string());
  EXPECT_EQ(platform::PrinterWrite("first\r\n"), 0);
  EXPECT_EQ(platform::EndPrintJob(), 0);
  EXPECT_EQ(Contents(out), "first\r\ndone\n");
  EXPECT_EQ(platform::PrinterWrite(uint8_t(0xB3)), 0);
  EXPECT_EQ(platform::EndPrintJob(), 0);
  EXPECT_EQ(Contents(out),
            "first\r\ndone\n\xb3"
            "done\n");
}

struct FailingCommand {
  const char* name;
  const char* command;
};

class FailingCommandTest : public PrinterTest,
                           public ::testing::WithParamInterface<FailingCommand> {};

// A command that fails is a printer error, whether it stops taking the job or only
// says so at its end.
TEST_P(FailingCommandTest, AFailingCommandIsAPrinterError) {
  Open(GetParam().command);
  const std::string job(200000, 'x');
  const int written = platform::PrinterWrite(job);
  const int ended = platform::EndPrintJob();
  EXPECT_TRUE(written == platform::kDeviceWriteFault || ended == platform::kDeviceWriteFault);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailingCommandTest,
    ::testing::Values(FailingCommand{"EndsWithoutReading", "|true"},
                      FailingCommand{"ReadsThenFails", "|cat >/dev/null; exit 3"},
                      FailingCommand{"NotInstalled", "|telvara-no-such-printer-command"},
                      FailingCommand{"NeverReads", "|sleep 1"}),
    [](const ::testing::TestParamInfo<FailingCommand>& info) {
      return std::string(info.param.name);
    });

// A FIFO whose reader takes nothing: the write gives up after the printer time-out.
TEST_F(PrinterTest, APrinterThatTakesNothingIsNotReadyAfterTheTimeOut) {
  const fs::path fifo = dir / "lpt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Open(fifo.string());
  EXPECT_EQ(platform::PrinterWrite(uint8_t('a')), platform::kDeviceWriteFault);  // no reader
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Open(fifo.string());
  const uint64_t start = platform::NowMs();
  EXPECT_EQ(platform::PrinterWrite(std::string(200000, 'x')), platform::kDeviceWriteFault);
  EXPECT_GE(platform::NowMs() - start, 30000u);
  close(reader);
}

// Without TELVARA_LPT1 and without /dev/lp0, LPT1 is the spooler's lp when installed.
TEST_F(PrinterTest, TheDefaultIsLpWhenInstalledElseNoPrinter) {
  if (fs::exists("/dev/lp0")) GTEST_SKIP() << "this machine has /dev/lp0";
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const fs::path out = dir / "spooled";
  std::ofstream(dir / "lp") << "#!/bin/sh\ncat > " << out.string() << "\n";
  fs::permissions(dir / "lp", fs::perms::owner_all);
  unsetenv("TELVARA_LPT1");
  setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
  platform::OpenPrinter();
  EXPECT_EQ(platform::PrinterWrite("abc"), 0);
  EXPECT_EQ(platform::EndPrintJob(), 0);
  EXPECT_EQ(Contents(out), "abc");
  fs::remove(dir / "lp");
  setenv("PATH", dir.c_str(), 1);
  platform::OpenPrinter();
  EXPECT_EQ(platform::PrinterWrite("abc"), platform::kDeviceWriteFault);
  setenv("PATH", path.c_str(), 1);
}

// A serial printer's tty takes the jobs; a terminal that a process has as its
// controlling terminal, or the program's own, is no printer.
TEST_F(PrinterTest, ATerminalInUseIsNoPrinter) {
  int master = -1, slave = -1;
  char name[PATH_MAX];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  Open(name);
  EXPECT_EQ(platform::PrinterWrite("job"), 0);
  TerminalHolder shell(name);
  Open(name);
  EXPECT_EQ(platform::PrinterWrite("job"), platform::kDeviceWriteFault);
  shell.Release();
  Open("/dev/tty");
  EXPECT_EQ(platform::PrinterWrite("job"), platform::kDeviceWriteFault);
  for (int fd : {master, slave}) close(fd);
}

}  // namespace
