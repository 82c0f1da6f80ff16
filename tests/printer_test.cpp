// LPT1 as the print command sees it: raw bytes appended to the device named by
// TELVARA_LPT1, and a write error for every byte when the printer is not there.
#include "platform/dos/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class PrinterTest : public ::testing::Test {
 protected:
  void Open(const std::string& device) {
    setenv("TELVARA_LPT1", device.c_str(), 1);
    platform::OpenPrinter();
    unsetenv("TELVARA_LPT1");
  }
  void TearDown() override { platform::ClosePrinter(); }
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

}  // namespace
