// The scrollback viewer over what the receive path stored: the pages and lines it
// shows, its messages at either end with their alerts, the keys it takes, and the save.
#include "scrollback/scrollback_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/main_loop.h"
#include "fake_machine.h"
#include "files/capture_dialog.h"
#include "files/capture_file.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "message_watch.h"
#include "platform/dos/dos_memory.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scripted_operator.h"
#include "scrollback/scrollback_store.h"

namespace fs = std::filesystem;

namespace {

const std::string kUp("\0H", 2), kDown("\0P", 2), kPgUp("\0I", 2), kPgDn("\0Q", 2), kHome("\0G", 2),
    kEnd("\0O", 2), kAltF("\0!", 2), kAltE("\0\x12", 2), kEsc("\x1b");

std::string ShotRow(const platform::Screen& s, int row, int first = 1, int last = 80) {
  std::string text;
  for (int c = first; c <= last; ++c) text += char(s[(row - 1) * platform::kColumns + c - 1].ch);
  return text;
}

// Rows 2 to 17 of the text area, columns 2 to 79, blanks cut from the right.
std::vector<std::string> TextArea(const platform::Screen& s) {
  std::vector<std::string> rows;
  for (int r = 2; r <= 17; ++r) {
    std::string t = ShotRow(s, r, 2, 79);
    t.erase(t.find_last_not_of(' ') + 1);
    rows.push_back(t);
  }
  return rows;
}

std::string Line(int n) {
  return (n < 10 ? "L0" : "L") + std::to_string(n);
}

// The lines from..to, then blank rows up to 16.
std::vector<std::string> Lines(int from, int to, int blanksAfter = 0) {
  std::vector<std::string> rows;
  for (int n = from; n <= to; ++n) rows.push_back(Line(n));
  for (int i = 0; i < blanksAfter; ++i) rows.push_back("");
  return rows;
}

class ScrollbackViewerTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    settings.scrollbackSize = 32768;
    AllocateScrollback();
    linkStatus.modeFamily = 'P';
    linkStatus.linkState = LinkState::kStandby;
  }
  // Text frames from the controller through the receive path, as the main loop reads them.
  void Receive(std::string_view text) {
    wire->DeliverNow(std::string("\x01") + '0' + std::string(text) + '\x17');
    platform::Delay(1);
    ReadHostFrames();
  }
  void ReceiveLines(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) text += Line(n) + "\r";
    Receive(text);
  }
  // Runs the viewer with the keys; ESC is added at the end.
  std::vector<platform::Screen> View(std::vector<std::string> keys) {
    keys.push_back(kEsc);
    ScriptedOperator op(std::move(keys));
    ScrollbackViewer();
    std::vector<platform::Screen> seen;
    for (size_t i = 0; i < op.StepsTaken(); ++i) seen.push_back(op.SeenBefore(i));
    return seen;
  }
};

TEST_F(ScrollbackViewerTest, ThreeShortLinesShowAboveAnEmptyLastRowAndEitherEndSaysSo) {
  ReceiveLines(1, 3);
  MessageWatch messages;
  const size_t tones = Tones();
  const auto shots = View({kDown, kUp});
  std::vector<std::string> page(12, "");
  for (int n = 1; n <= 3; ++n) page.push_back(Line(n));
  page.push_back("");
  EXPECT_EQ(TextArea(shots[0]), page);
  EXPECT_EQ(
      ShotRow(shots[0], 1),
      "  Scroll back buffer:  ALT-E=END  \x18\x19 =LINES   PUp/PDown= PAGES   ALT-F=SAVE     ");
  EXPECT_EQ(shots[0][0].attr, colours.status2Colour);
  EXPECT_EQ(shots[0][80 + 1].attr, colours.receiveColour);
  EXPECT_EQ(messages.Count("Bottom of the Scrollback buffer!"), 1);
  EXPECT_EQ(messages.Count("Top of Scrollback buffer!"), 1);
  EXPECT_EQ(Tones() - tones, 4u + 1u);  // "SPPP" at the bottom, "S" at the top
  EXPECT_EQ(TextArea(shots[2]), page) << "the view does not change at either end";
}

TEST_F(ScrollbackViewerTest, PagesLinesAndEndsOverMoreThanAScreenful) {
  ReceiveLines(1, 40);
  MessageWatch messages;
  const auto shots = View({kPgUp, kUp, kDown, kHome, kPgDn, kEnd, kPgDn});
  EXPECT_EQ(TextArea(shots[0]), Lines(26, 40, 1));
  EXPECT_EQ(TextArea(shots[1]), Lines(10, 25));                      // PgUp
  EXPECT_EQ(TextArea(shots[2]), Lines(9, 24));                       // Up
  EXPECT_EQ(TextArea(shots[3]), Lines(10, 25));                      // Down
  EXPECT_EQ(TextArea(shots[4]), Lines(1, 16));                       // Home
  EXPECT_EQ(TextArea(shots[5]), Lines(17, 32));                      // PgDn
  EXPECT_EQ(TextArea(shots[6]), Lines(26, 40, 1));                   // End
  EXPECT_EQ(TextArea(shots[7]), Lines(26, 40, 1));                   // PgDn at the bottom
  EXPECT_EQ(messages.Count("Top of Scrollback buffer!"), 1);         // Home
  EXPECT_EQ(messages.Count("Bottom of the Scrollback buffer!"), 2);  // End, PgDn
}

TEST_F(ScrollbackViewerTest, LeavingGivesBackTheReceivePaneAndTheStatusLine) {
  ReceiveLines(1, 40);
  DrawStatusLine();
  PlaceCursor(5, 20);
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(RowText(r));
  for (const std::string& leave : {kEsc, kAltE}) {
    ScriptedOperator op({kPgUp, leave});
    ScrollbackViewer();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(RowText(r), before[size_t(r - 1)]) << r;
    EXPECT_EQ(Cursor(), (Place{5, 20}));
    EXPECT_EQ(screen.screenTop, 1);
    EXPECT_EQ(screen.screenRows, 25);
  }
}

// A letter whose code is a scan code, or Ctrl-R, is a plain key: it does nothing.
TEST_F(ScrollbackViewerTest, PlainKeysDoNothing) {
  ReceiveLines(1, 40);
  MessageWatch messages;
  const auto shots = View({kPgUp, "H", "P", "I", "Q", "G", "O", "!", "\x12", "x"});
  for (size_t i = 2; i < shots.size(); ++i) {
    EXPECT_EQ(TextArea(shots[i]), Lines(10, 25)) << i;
    EXPECT_EQ(ShotRow(shots[i], 1, 3, 20), "Scroll back buffer") << "still open at " << i;
  }
  EXPECT_EQ(messages.Count("Scrollback"), 0);
  EXPECT_FALSE(capture.captureOpen);
}

// Lines are written cell by cell: a full piece on the last row does not scroll the area
// again, and control bytes show as symbols instead of moving the cursor or ringing.
TEST_F(ScrollbackViewerTest, LineKeysWriteFullPiecesAndControlBytesInPlace) {
  std::vector<std::string> pieces;
  for (int n = 0; n < 40; ++n) {
    std::string piece(78, char('A' + n % 26));
    piece[3] = '\x07';
    piece[5] = '\x0b';
    piece[7] = '\x0c';
    pieces.push_back(piece);
    for (char c : piece) StoreScrollbackChar(uint8_t(c));
  }
  const size_t tones = Tones();
  // The last piece ends in a soft break: opening shows an empty row 17 under pieces 25
  // to 39, PgUp 9 to 24; Up brings 8 in at the top, Down twice 24 and 25 at the bottom.
  const auto shots = View({kPgUp, kUp, kDown, kDown});
  const auto range = [&](int from, int to) {
    std::vector<std::string> rows;
    for (int n = from; n <= to; ++n) rows.push_back(pieces[size_t(n)]);
    return rows;
  };
  EXPECT_EQ(TextArea(shots[2]), range(8, 23));
  EXPECT_EQ(TextArea(shots[4]), range(10, 25));
  EXPECT_EQ(ShotRow(shots[4], 18, 1, 1), "\xCC") << "the divider is not scrolled over";
  EXPECT_EQ(Tones(), tones) << "BEL shows as its symbol";
}

// A page that stopped at an end holds fewer lines than the screen: turning round skips
// those, not a screenful.
TEST_F(ScrollbackViewerTest, TurningAfterAShortPageGoesOnFromWhatIsShown) {
  ReceiveLines(1, 40);
  const auto shots = View({kPgUp, kPgUp, kDown, kDown});
  std::vector<std::string> top(7, "");
  for (int n = 1; n <= 9; ++n) top.push_back(Line(n));
  EXPECT_EQ(TextArea(shots[2]), top);
  top.erase(top.begin());
  top.push_back(Line(10));
  EXPECT_EQ(TextArea(shots[3]), top);
  top.erase(top.begin());
  top.push_back(Line(11));
  EXPECT_EQ(TextArea(shots[4]), top);
}

// A page key that turns round at an end leaves the view as it was, and the next key
// goes on from there.
TEST_F(ScrollbackViewerTest, APageKeyThatTurnsAtAnEndChangesNothing) {
  ReceiveLines(1, 10);
  MessageWatch messages;
  const auto shots = View({kDown, kPgUp, kDown, kPgDn, kUp});
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(TextArea(shots[i]), TextArea(shots[0])) << i;
  EXPECT_EQ(messages.Count("Bottom of the Scrollback buffer!"), 3);
  EXPECT_EQ(messages.Count("Top of Scrollback buffer!"), 2);
}

TEST_F(ScrollbackViewerTest, TabsAndLongLinesAsTheStoreBrokeThem) {
  Receive("abcde\tX\r" + std::string(100, 'y') + "\r");
  const auto shots = View({});
  const auto rows = TextArea(shots[0]);
  EXPECT_EQ(rows[12], "abcde   X");
  EXPECT_EQ(rows[13], std::string(78, 'y'));
  EXPECT_EQ(rows[14], std::string(22, 'y'));
  EXPECT_EQ(rows[15], "");
}

TEST_F(ScrollbackViewerTest, HomeOnAFullRingStartsAtTheSecondOldestByte) {
  ResetScrollback();
  settings.scrollbackSize = 4096;
  AllocateScrollback();
  std::string text;
  for (int n = 0; text.size() < 5000; ++n) text += "line " + std::to_string(n) + "\r\n";
  for (char c : text) StoreScrollbackChar(uint8_t(c));
  ASSERT_EQ(scrollbackBuffer.count, 4096);
  const std::string kept = text.substr(text.size() - 4096);
  const auto shots = View({kHome});
  const std::string first = kept.substr(1, kept.find('\r') - 1);
  EXPECT_EQ(TextArea(shots[1])[0], first);
  const size_t second = kept.find('\n') + 1;
  EXPECT_EQ(TextArea(shots[1])[1], kept.substr(second, kept.find('\r', second) - second));
}

TEST_F(ScrollbackViewerTest, HomeAtTheTopDoesNothing) {
  ReceiveLines(1, 5);
  MessageWatch messages;
  const auto shots = View({kHome});
  EXPECT_EQ(TextArea(shots[1]), TextArea(shots[0]));
  EXPECT_EQ(messages.Count("Top of Scrollback buffer!"), 0);
}

TEST_F(ScrollbackViewerTest, EmptyOrOffStoreOpensNothingAndSaysSo) {
  const std::string row1 = RowText(1);
  MessageWatch watch;
  ScrollbackViewer();  // no key is read: the virtual clock would stop on a wait
  EXPECT_EQ(RowText(1), row1);
  ResetScrollback();
  platform::ResetDosMemory(0);
  AllocateScrollback();
  EXPECT_EQ(watch.messages, std::vector<std::string>{"The scrollback buffer is empty"});
  Receive("text\r");
  MessageWatch watchOff;
  ScrollbackViewer();
  EXPECT_EQ(RowText(1), row1);
  EXPECT_EQ(watchOff.messages, std::vector<std::string>{"The scrollback buffer is empty"});
}

class ScrollbackSaveTest : public ScrollbackViewerTest {
 protected:
  void TearDown() override {
    ResetCapture();
    ScrollbackViewerTest::TearDown();
  }
  TempFolder folder;
};

// The file holds the received bytes: the store's soft breaks stay out of it.
TEST_F(ScrollbackSaveTest, SavingWritesTheReceivedBytesAndKeepsTheView) {
  Receive("first\r" + std::string(100, 'z') + "\rlast");
  MessageWatch messages;
  const auto shots = View({kPgUp, kAltF + "save.txt\r", kUp});
  EXPECT_EQ(FileBytes("SAVE.TXT"), "first\r\n" + std::string(100, 'z') + "\r\nlast");
  EXPECT_EQ(messages.Count("Please wait"), 1);
  EXPECT_EQ(messages.Count("Receive file is closed!!"), 1);
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(TextArea(shots[2]), TextArea(shots[1]));
  EXPECT_EQ(ShotRow(shots[2], 1, 3, 20), "Scroll back buffer");
}

TEST_F(ScrollbackSaveTest, SavingWhileCapturingOnlyClosesTheCaptureFile) {
  TypeKeys("cap.txt\r");
  OpenCaptureFile();
  Receive("abc\r");
  MessageWatch messages;
  View({kAltF});
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(FileBytes("CAP.TXT"), "abc\r\n");
  EXPECT_EQ(messages.Count("Please wait"), 0);
  EXPECT_EQ(messages.Count("Receive file is closed!!"), 1);
}

TEST_F(ScrollbackSaveTest, SavingToANameThatCannotBeOpenedWritesNothing) {
  Receive("abc\r");
  MessageWatch messages;
  View({kAltF + "nodir/x.txt\r"});
  EXPECT_EQ(messages.Count("Error: Receive file cannot be opened !"), 1);
  EXPECT_EQ(messages.Count("Please wait"), 1);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
