// Received text on its way into the scrollback store and the capture file: from host-mode
// text frames and from the dumb terminal, and the main loop's keys for both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/scan_codes.h"
#include "config/settings.h"
#include "core/main_loop.h"
#include "fake_machine.h"
#include "files/capture_dialog.h"
#include "files/capture_file.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/pc/timer.h"
#include "screen/keys.h"
#include "scripted_operator.h"
#include "scrollback/scrollback_store.h"

namespace fs = std::filesystem;

namespace {

class ReceivedTextTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    AllocateScrollback();
    linkStatus.linkState = LinkState::kStandby;
    linkStatus.modeFamily = 'P';
  }
  void TearDown() override {
    ResetCapture();
    TerminalTest::TearDown();
  }
  static std::string Stored() {
    std::string s;
    uint16_t pos = scrollbackBuffer.firstPos;
    for (uint16_t i = 0; i < scrollbackBuffer.count; ++i, pos = StepForward(pos)) {
      s += char(scrollbackBuffer.storage[pos]);
    }
    return s;
  }
  static void StartCapture() {
    TypeKeys("cap.txt\r");
    OpenCaptureFile();
    ASSERT_TRUE(capture.captureOpen);
  }
  static std::string TextFrame(std::string_view body) {
    return std::string("\x01") + '0' + std::string(body) + '\x17';
  }
  void Deliver(std::string_view bytes) {
    wire->DeliverNow(bytes);
    platform::Delay(1);
  }
  TempFolder folder;
};

TEST_F(ReceivedTextTest, TextFramesAreStoredAndCapturedAsThePaneShowsThem) {
  struct Case {
    ModeFamily family;
    std::string body, kept;
  };
  const Case cases[] = {
      {'P', "a\tb\rc\bd\x07\x1a", "a\tb\r\nd"},
      {'A', "a\tb\rc\bd", "a\tb\r\ncd"},  // AMTOR shows no BS, so none is kept
  };
  for (const Case& c : cases) {
    FreeScrollback();
    AllocateScrollback();
    StartCapture();
    linkStatus.modeFamily = c.family;
    Deliver(TextFrame(c.body));
    ReadHostFrames();
    EXPECT_EQ(Stored(), c.kept) << c.family;
    EXPECT_EQ(FileBytes("CAP.TXT"), c.kept) << c.family;
    CloseCaptureFile();
    fs::remove("CAP.TXT");
  }
}

TEST_F(ReceivedTextTest, DumbTerminalBytesAreStoredAndCapturedEchoesIncluded) {
  StartCapture();
  hostModeState.dumbTerminal = true;
  keys.keyChar = 'x';
  Deliver("x\x07y\rz\x1a");
  while (RxDataWaiting()) DumbTerminalReceive();
  EXPECT_EQ(Stored(), "x\x07y\r\nz\x1a");
  EXPECT_EQ(FileBytes("CAP.TXT"), "x\x07y\r\nz");
}

TEST_F(ReceivedTextTest, AltYEmptiesTheStore) {
  Deliver(TextFrame("abc\r"));
  ReadHostFrames();
  ASSERT_EQ(scrollbackBuffer.count, 5);
  TypeExtendedKey(key::kAltY);
  RunPass();
  EXPECT_EQ(scrollbackBuffer.count, 0);
  EXPECT_EQ(scrollbackBuffer.capacity, settings.scrollbackSize);
}

TEST_F(ReceivedTextTest, AltFOpensAndClosesTheCaptureFile) {
  TypeExtendedKey(key::kAltF);
  TypeKeys("cap.txt\r");
  RunPass();
  EXPECT_TRUE(capture.captureOpen);
  Deliver(TextFrame("hi"));
  RunPass();
  TypeExtendedKey(key::kAltF);
  RunPass();
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(FileBytes("CAP.TXT"), "hi");
}

TEST_F(ReceivedTextTest, AltBOpensTheViewerOutsideTheDumbTerminalOnly) {
  Deliver(TextFrame("abc\r"));
  RunPass();
  RunPass();  // the clock, drawn once nothing is waiting
  const std::string row1 = RowText(1);
  ScriptedOperator op({"\x1b"});
  hostModeState.dumbTerminal = true;
  TypeExtendedKey(key::kAltB);
  RunPass();
  EXPECT_EQ(op.StepsTaken(), 0u) << "nothing waited for a key";
  hostModeState.dumbTerminal = false;
  TypeExtendedKey(key::kAltB);
  RunPass();
  ASSERT_EQ(op.StepsTaken(), 1u);
  EXPECT_EQ(op.SeenText(0, 1, 3, 20), "Scroll back buffer");
  EXPECT_EQ(RowText(1), row1);
}

}  // namespace
