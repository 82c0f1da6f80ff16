// ALT-P as the operator and the printer see it: the bytes LPT1 receives, the messages
// in their order with or without tones, ESC, a printer that fails at once or at the
// end of the job, an empty file, a read-only file, and a name that does not open.
#include "files/printing.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "platform/dos/printer.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "screen/status_line.h"
#include "scripted_operator.h"

namespace {

namespace fs = std::filesystem;

using Messages = std::vector<std::string>;

// ESC typed as soon as the printer holds a given number of bytes.
class EscAfter : public platform::EventSource {
 public:
  EscAfter(fs::path printer, uintmax_t bytes) : printer_(std::move(printer)), bytes_(bytes) {
    platform::AddEventSource(this);
  }
  ~EscAfter() override { platform::RemoveEventSource(this); }
  // Due at once, and again at every look, from the printer's first byte on.
  std::optional<uint64_t> DueMs() const override {
    if (typed_ || Held() == 0) return std::nullopt;
    return platform::NowMs();
  }
  void Service(short) override {
    if (Held() < bytes_) return;
    platform::PushKey(0x1B);
    typed_ = true;
  }

 private:
  uintmax_t Held() const {
    std::error_code error;
    const uintmax_t size = fs::file_size(printer_, error);
    return error ? 0 : size;
  }
  fs::path printer_;
  uintmax_t bytes_;
  bool typed_ = false;
};

class PrintingTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    printer = folder.path() / "lpt1";
    DrawStatusLine();
  }
  void TearDown() override {
    platform::ClosePrinter();
    TerminalTest::TearDown();
  }
  static void OpenPrinter(const std::string& target) {
    setenv("TELVARA_LPT1", target.c_str(), 1);
    platform::OpenPrinter();
    unsetenv("TELVARA_LPT1");
  }
  // ALT-P with the name typed into the box; the messages shown meanwhile.
  Messages Print(const std::string& typed) {
    MessageLog log;
    ScriptedOperator op({typed});
    PrintFileCommand();
    EXPECT_EQ(op.StepsTaken(), 1u);
    return log.Messages();
  }
  static std::string Notice(const std::string& name) {
    return "Printing file " + name + " !  To stop use ESC !!";
  }
  static std::string Ready(const std::string& name) {
    return "Printing of file: " + name + " is ready !";
  }

  TempFolder folder;
  fs::path printer;
};

TEST_F(PrintingTest, TheFileGoesOutAsItIsThenCrLfCr) {
  PutFile("abc.txt", "ab\tc\x1a\x0c\xb3");
  chmod("abc.txt", 0444);
  OpenPrinter(printer.string());
  EXPECT_EQ(Print("abc.txt\r"), (Messages{Notice("ABC.TXT"), Ready("ABC.TXT")}));
  EXPECT_EQ(FileBytes(printer), "ab\tc\x1a\x0c\xb3\r\n\r");
  EXPECT_EQ(Tones(), 0u);
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(RowText(row).find('\xcd'), std::string::npos);
}

TEST_F(PrintingTest, AnEmptyFileIsReadyAtOnce) {
  PutFile("EMPTY", "");
  OpenPrinter(printer.string());
  EXPECT_EQ(Print("empty\r"), (Messages{Notice("EMPTY"), Ready("EMPTY")}));
  EXPECT_EQ(FileBytes(printer), "\r\n\r");
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(PrintingTest, EscStopsAfterTheByteInHand) {
  PutFile("LONG", std::string(100, 'x'));
  OpenPrinter(printer.string());
  EscAfter esc(printer, 10);
  EXPECT_EQ(Print("long\r"), (Messages{Notice("LONG"), "Printing stopped with  ESC !!"}));
  EXPECT_EQ(FileBytes(printer), std::string(10, 'x') + "\r\n\r");
  EXPECT_EQ(Tones(), 3u);
}

TEST_F(PrintingTest, EscDuringTheLastByteIsReadyAndStopped) {
  PutFile("ABC", "abc");
  OpenPrinter(printer.string());
  EscAfter esc(printer, 3);
  EXPECT_EQ(Print("abc\r"),
            (Messages{Notice("ABC"), Ready("ABC"), "Printing stopped with  ESC !!"}));
  EXPECT_EQ(FileBytes(printer), "abc\r\n\r");
}

// A printer error is never followed by the ready message, also when the print
// command fails only once it has taken the whole job.
TEST_F(PrintingTest, AFailingPrinterIsToldAndTheJobIsNotReady) {
  PutFile("ABC", "abc");
  for (const std::string& target : {std::string("/dev/full"), std::string("/nonexistent/lpt1"),
                                    "|cat > " + printer.string() + "; exit 1"}) {
    OpenPrinter(target);
    EXPECT_EQ(Print("abc\r"), (Messages{Notice("ABC"), "Print ERROR ! Test the printer!"}))
        << target;
  }
  EXPECT_EQ(FileBytes(printer), "abc\r\n\r");
  EXPECT_EQ(Tones(), 9u);
}

TEST_F(PrintingTest, ANameThatDoesNotOpenIsNotFoundAndNoNameIsNothing) {
  OpenPrinter(printer.string());
  EXPECT_EQ(Print("nofile\r"), (Messages{"Error: File: NOFILE NOT FOUND !!"}));
  EXPECT_EQ(Tones(), 3u);
  DrawStatusLine();
  EXPECT_EQ(Print("\r"), Messages{});
  EXPECT_EQ(FileBytes(printer), "");
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(RowText(row).find('\xcd'), std::string::npos);
}

}  // namespace
