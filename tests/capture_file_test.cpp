// The receive capture file: the file-name box, the open with its append question, the
// bytes that reach the file, and the messages of each failure.
#include "files/capture_dialog.h"
#include "files/capture_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "config/settings.h"
#include "core/main_loop.h"
#include "fake_machine.h"
#include "files/file_name_box.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "message_watch.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scripted_operator.h"

namespace fs = std::filesystem;

namespace {

class CaptureFileTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    linkStatus.modeFamily = 'P';
    DrawStatusLine();
  }
  void TearDown() override {
    ResetCapture();
    TerminalTest::TearDown();
  }
  // Opens the capture file with these keys typed into the box (and its question).
  static void Open(std::string_view keys) {
    TypeKeys(keys);
    OpenCaptureFile();
  }
  void Receive(std::string_view text) {
    wire->DeliverNow(std::string("\x01") + '0' + std::string(text) + '\x17');
    platform::Delay(1);
    ReadHostFrames();
  }
  TempFolder folder;
};

TEST_F(CaptureFileTest, BoxAsksForTheNameAndANameInLowerCaseIsUsedInUpperCase) {
  PlaceCursor(7, 20);
  ScriptedOperator op({"cap.txt", "\r"});
  OpenCaptureFile();
  EXPECT_TRUE(capture.captureOpen);
  EXPECT_EQ(fileNameBox.fileName, "CAP.TXT");
  EXPECT_TRUE(fs::exists("CAP.TXT"));
  EXPECT_EQ(op.SeenText(0, 10), '\xC9' + std::string(78, '\xCD') + '\xBB');
  EXPECT_EQ(op.SeenText(0, 11, 1, 50), "\xBA            Name of receive file (Return = None):");
  EXPECT_EQ(op.SeenText(1, 13, 1, 21), "\xBA            >CAP.TXT");
  EXPECT_EQ(op.SeenCell(1, 14, 13).attr, colours.inputColour);
  EXPECT_EQ(Cursor(), (Place{7, 20}));
  EXPECT_EQ(RowText(25, 55, 77), "   Receive file OPEN   ");
}

TEST_F(CaptureFileTest, NoNameGivesBackTheScreenAndOpensNothing) {
  for (const char* keys : {"\r", "ab\x1b"}) {
    const std::string row11 = RowText(11), row13 = RowText(13);
    PlaceCursor(9, 21);
    Open(keys);
    EXPECT_FALSE(capture.captureOpen);
    EXPECT_EQ(RowText(11), row11);
    EXPECT_EQ(RowText(13), row13);
    EXPECT_EQ(Cursor(), (Place{9, 21}));
    EXPECT_TRUE(fs::is_empty(folder.path()));
  }
}

TEST_F(CaptureFileTest, ReceivedBytesReachTheFileAsThePaneShowsThem) {
  struct Case {
    std::string received, file;
  };
  const Case cases[] = {
      {"abc\bx", "abx"},
      {"abc\b", "abc"},
      {"\bab", "ab"},
      {"one\rtwo\r\n", "one\r\ntwo\r\n"},  // the controller's LF is dropped, CR gets one
      {"a\tb\x7f", "a\tb\x7f"},
      {"one\r\bx", "one\r\nx"},  // the pane keeps a line end, and so does the file
      {"one\r\b\b\bx\by", "one\r\ny"},
  };
  for (const Case& c : cases) {
    Open("c.txt\r");
    ASSERT_TRUE(capture.captureOpen);
    Receive(c.received);
    EXPECT_EQ(FileBytes("C.TXT"), c.file) << c.received;
    CloseCaptureFile();
    fs::remove("C.TXT");
  }
}

TEST_F(CaptureFileTest, CtrlZNeverReachesTheFileAndNothingIsWrittenWhenClosed) {
  Open("z.txt\r");
  for (uint8_t b : {uint8_t('a'), uint8_t(26), uint8_t(0x7f), uint8_t(1)}) CaptureChar(b);
  EXPECT_EQ(FileBytes("Z.TXT"), "a\x7f\x01");
  CloseCaptureFile();
  CaptureChar('q');
  EXPECT_EQ(FileBytes("Z.TXT"), "a\x7f\x01");
}

TEST_F(CaptureFileTest, AnExistingFileIsAppendedToOnYAndOverwrittenOnOtherKeys) {
  struct Case {
    std::string answer;
    bool extended;
    std::string file;
  };
  const Case cases[] = {
      {"y", false, "old\r\nnew"}, {"Y", false, "old\r\nnew"}, {"n", false, "new"},
      {"x", false, "new"},        {"Up", true, "new"},
  };
  for (const Case& c : cases) {
    PutFile("OLD.TXT", "old\r\n");
    ScriptedOperator op({"old.txt\r", c.extended ? Extended(72) : c.answer});
    OpenCaptureFile();
    EXPECT_EQ(op.SeenText(1, 13, 12, 58), "**** File exist already. Append to file ? (y/n)");
    ASSERT_TRUE(capture.captureOpen) << c.answer;
    EXPECT_FALSE(platform::KeyPressed()) << "the whole key is taken";
    Receive("new");
    EXPECT_EQ(FileBytes("OLD.TXT"), c.file) << c.answer;
    CloseCaptureFile();
  }
}

TEST_F(CaptureFileTest, EscAtTheAppendQuestionCancelsAndLeavesTheFileAlone) {
  PutFile("KEEP.TXT", "precious");
  const std::string row12 = RowText(12), row25 = RowText(25);
  PlaceCursor(5, 20);
  Open("keep.txt\r\x1b");
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(FileBytes("KEEP.TXT"), "precious");
  EXPECT_EQ(RowText(12), row12);
  EXPECT_EQ(RowText(25), row25);
  EXPECT_EQ(Cursor(), (Place{5, 20}));
}

TEST_F(CaptureFileTest, BackspaceNeverStepsIntoWhatTheFileHeldBefore) {
  PutFile("LOG.TXT", "old");
  Open("log.txt\ry");
  Receive("\b\bn\b\bew");
  EXPECT_EQ(FileBytes("LOG.TXT"), "oldew");
}

TEST_F(CaptureFileTest, EveryByteIsInTheFileAsSoonAsItIsCaptured) {
  Open("now.txt\r");
  CaptureChar('a');
  EXPECT_EQ(FileBytes("NOW.TXT"), "a");
  CaptureChar('b');
  EXPECT_EQ(FileBytes("NOW.TXT"), "ab");
}

TEST_F(CaptureFileTest, FilesThatCannotBeOpenedGiveTheMessageWithTones) {
  PutFile("RO.TXT", "x");
  fs::permissions("RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory("DIR");
  ASSERT_EQ(mkfifo("FIFO", 0600), 0);
  for (const char* keys : {"ro.txt\r", "dir\r", "nodir/x.txt\r", "fifo\r"}) {
    MessageWatch message;
    const size_t tones = Tones();
    Open(keys);
    EXPECT_FALSE(capture.captureOpen) << keys;
    EXPECT_EQ(message.Count("Error: Receive file cannot be opened !"), 1) << keys;
    EXPECT_EQ(Tones() - tones, 3u) << keys;
  }
  EXPECT_EQ(FileBytes("RO.TXT"), "x");
}

TEST_F(CaptureFileTest, AFullDiskClosesTheFileWithItsMessagesAndKeepsWhatWasWritten) {
  // A file size limit stands in for a small filesystem: the write past it fails.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  Open("full.txt\r");
  rlimit small = old;
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  MessageWatch message;
  const size_t tones = Tones();
  Receive("abcdef");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(FileBytes("FULL.TXT"), "abcd");
  EXPECT_EQ(message.Count("ERROR: Writing in the receive file!!"), 1);
  EXPECT_EQ(message.Count("Receive file is closed!!"), 1);
  EXPECT_GE(Tones() - tones, 3u + 1u);  // the alert "P" and the error tones
  EXPECT_EQ(RowText(25, 55, 61), " 9600Bd");
}

TEST_F(CaptureFileTest, DevFullGivesTheWriteMessage) {
  Open("/dev/full\rn");
  ASSERT_TRUE(capture.captureOpen);
  MessageWatch message;
  Receive("a");
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(message.Count("ERROR: Writing in the receive file!!"), 1);
}

TEST_F(CaptureFileTest, ClosingShowsItsMessageSilentlyAndTheStatusLineComesBack) {
  const std::string status = RowText(25);
  MessageWatch opened;
  Open("c.txt\r");
  ASSERT_EQ(opened.Count("Receive file opened!  END with ALT-F !!"), 1);
  EXPECT_EQ(RowText(25, 55, 77), "   Receive file OPEN   ");
  EXPECT_EQ(RowText(25, 78, 80), "   ") << "as the message left them";
  MessageWatch message;
  const size_t tones = Tones();
  CloseCaptureFile();
  EXPECT_EQ(message.Count("Receive file is closed!!"), 1);
  EXPECT_EQ(Tones(), tones);
  EXPECT_EQ(RowText(25), status);
  EXPECT_FALSE(capture.captureOpen);
}

TEST_F(CaptureFileTest, HelpOffersToCloseTheFileWhileItIsOpen) {
  const auto helpLine = [] {
    ScriptedOperator op({"q"});
    ShowHelp();
    return std::pair(op.SeenText(0, 13, 38, 73), op.SeenCell(0, 38, 13).attr);
  };
  EXPECT_EQ(helpLine(),
            std::pair(std::string("ALT-F  - Write received data in FILE"), colours.dialogColour));
  Open("c.txt\r");
  EXPECT_EQ(helpLine(),
            std::pair(std::string("ALT-F  - Close receive FILE         "), colours.errorColour));
}

}  // namespace
