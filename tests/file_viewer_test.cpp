// The file viewer as the operator sees it: where a page's lines and the end message
// stand, Down and PgDn, Home, the keys that must do nothing, long lines, the logbook's
// search with ALT-A and ESC, the not-found paths, and the screen given back as it was.
#include "files/file_viewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "core/program_end.h"
#include "fake_machine.h"
#include "files/capture_dialog.h"
#include "files/capture_file.h"
#include "platform/dos/exit.h"
#include "platform/pc/video.h"
#include "screen/primitives.h"
#include "screen/status_line.h"
#include "scripted_operator.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kAltE = 18, kAltA = 30, kAltF = 33, kHome = 71, kDown = 80, kPgDn = 81;
const std::string kEsc = "\x1b";
const std::string kTitle =
    "File-Viewer PageDown=Next page    \x19=Next Line    HOME=Start of file  ALT-E=End";

std::string Numbered(int n) {
  return "Line " + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// n short lines, each ended by CR LF.
std::string Lines(int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) bytes += Numbered(i) + "\r\n";
  return bytes;
}

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class FileViewerTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    DrawStatusLine();
    before = platform::VideoCells();
  }
  // Views the file with the operator's steps; the viewer must be closed afterwards.
  void View(const std::string& name, ScriptedOperator& op, int mode = kViewAgain) {
    viewer.viewerName = name;
    FileViewer(mode);
    EXPECT_FALSE(viewer.viewerOpen);
    EXPECT_EQ(op.StepsTaken(), steps);
  }
  std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
  std::string EndMessage(const std::string& name) const { return "End of the file: " + Path(name); }
  // The text window's row as seen before a step, trailing blanks dropped.
  static std::string Row(const ScriptedOperator& op, size_t step, int row) {
    return Trimmed(op.SeenText(step, row, 2, 79));
  }
  std::string BeforeText(int row) const {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += char(before[size_t((row - 1) * 80 + c - 1)].ch);
    return s;
  }
  void ExpectScreenAsBefore() const {
    for (int row = 1; row <= 25; ++row) {
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(CellAt(c, row), before[size_t((row - 1) * 80 + c - 1)]) << c << "," << row;
      }
    }
    EXPECT_EQ(screen.screenTop, 1);
  }

  TempFolder folder;
  platform::Screen before{};
  size_t steps = 0;
};

struct PageCase {
  const char* name;
  int lines;
  int firstLineRow;  // where line 1 stands once the end message is out
  int messageRow;
};

class FileViewerPageTest : public FileViewerTest, public ::testing::WithParamInterface<PageCase> {};

// Every file here is read-only: the viewer only reads.
TEST_P(FileViewerPageTest, LinesFromRowThreeThenTheEndMessageAndPgDnCloses) {
  const PageCase& c = GetParam();
  PutFile("A.TXT", Lines(c.lines));
  chmod("A.TXT", 0444);
  ScriptedOperator op({Extended(kPgDn)});
  steps = 1;
  View("a.txt", op);

  EXPECT_EQ(Row(op, 0, 2), c.firstLineRow == 2 ? Numbered(1) : "");
  for (int i = 1; i <= c.lines; ++i) EXPECT_EQ(Row(op, 0, c.firstLineRow + i - 1), Numbered(i));
  EXPECT_EQ(Row(op, 0, c.messageRow), EndMessage("A.TXT"));
  EXPECT_EQ(op.SeenCell(0, 2, c.messageRow).attr, colours.errorColour);
  for (int row = c.messageRow + 1; row <= 23; ++row) EXPECT_EQ(Row(op, 0, row), "") << row;
  EXPECT_EQ(op.SeenText(0, 24, 2, 79), kTitle);
  EXPECT_EQ(op.SeenCell(0, 2, 24).attr, colours.receiveColour);
  EXPECT_EQ(op.SeenCell(0, 40, 2).attr, colours.inputColour);
  EXPECT_EQ(Tones(), 0u);
  ExpectScreenAsBefore();
}

INSTANTIATE_TEST_SUITE_P(Pages, FileViewerPageTest,
                         ::testing::Values(PageCase{"TenLines", 10, 3, 13},
                                           PageCase{"ExactlyAPage", 21, 2, 23},
                                           PageCase{"EmptyFileShowsOnlyTheEnd", 0, 3, 4}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(FileViewerTest, DownScrollsOneLineAndPgDnShowsTheNextPage) {
  PutFile("A.TXT", Lines(30));
  ScriptedOperator op({Extended(kDown), Extended(kPgDn), Extended(kDown)});
  steps = 3;
  View("A.TXT", op);

  EXPECT_EQ(Row(op, 0, 2), "");
  EXPECT_EQ(Row(op, 0, 23), Numbered(21));
  EXPECT_EQ(Row(op, 1, 2), Numbered(1));
  EXPECT_EQ(Row(op, 1, 23), Numbered(22));
  for (int i = 23; i <= 30; ++i) EXPECT_EQ(Row(op, 2, i - 20), Numbered(i));
  EXPECT_EQ(Row(op, 2, 11), EndMessage("A.TXT"));
  ExpectScreenAsBefore();
}

TEST_F(FileViewerTest, DownOntoTheLastLineShowsTheEndBelowIt) {
  PutFile("A.TXT", Lines(22));
  ScriptedOperator op({Extended(kDown), Extended(kDown)});
  steps = 2;
  View("A.TXT", op);
  EXPECT_EQ(Row(op, 1, 22), Numbered(22));
  EXPECT_EQ(Row(op, 1, 23), EndMessage("A.TXT"));
  ExpectScreenAsBefore();
}

// A line that would scroll the window goes to the next page, so that no line of the
// page scrolls off above row 2 unseen.
TEST_F(FileViewerTest, ALineThatDoesNotFitOnThePageBeginsTheNext) {
  PutFile("A.TXT", Lines(20) + std::string(200, 'L') + "\r\n");
  ScriptedOperator op({Extended(kPgDn), Extended(kPgDn)});
  steps = 2;
  View("A.TXT", op);
  EXPECT_EQ(Row(op, 0, 2), "");
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(Row(op, 0, i + 2), Numbered(i)) << i;
  EXPECT_EQ(Row(op, 0, 23), "");
  EXPECT_EQ(Row(op, 1, 3), std::string(78, 'L'));
  EXPECT_EQ(Row(op, 1, 4), std::string(78, 'L'));
  EXPECT_EQ(Row(op, 1, 5), std::string(44, 'L'));
  EXPECT_EQ(Row(op, 1, 6), EndMessage("A.TXT"));
  ExpectScreenAsBefore();
}

TEST_F(FileViewerTest, HomeStartsAgainFromTheFirstPage) {
  PutFile("A.TXT", Lines(30));
  ScriptedOperator op({Extended(kPgDn), Extended(kHome), Extended(kAltE)});
  steps = 3;
  View("A.TXT", op);
  EXPECT_EQ(Row(op, 1, 3), Numbered(22));
  EXPECT_TRUE(op.SeenBefore(2) == op.SeenBefore(0));
  ExpectScreenAsBefore();
}

// After Home finds no file the loop goes on without one: only ESC or ALT-E leave.
TEST_F(FileViewerTest, HomeWhenTheFileIsGoneLeavesTheKeysNothingToDo) {
  PutFile("TELVARA.LOG", Lines(30));
  ScriptedOperator op(
      {Extended(kHome), Extended(kPgDn), Extended(kDown), Extended(kAltF), Extended(kHome), kEsc});
  op.Before(0, [] { fs::remove("TELVARA.LOG"); });
  steps = 6;
  View("", op, kViewLogbook);

  const std::string message = "Error: File: " + Path("TELVARA.LOG") + " NOT FOUND !!";
  EXPECT_NE(op.SeenText(1, 25).find(message), std::string::npos) << op.SeenText(1, 25);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(op.SeenText(1, row), RowText(row)) << row;
  for (size_t step = 2; step <= 4; ++step) {
    EXPECT_TRUE(op.SeenBefore(step) == op.SeenBefore(1)) << step;
  }
  EXPECT_EQ(Tones(), 6u);  // once for each Home
  ExpectScreenAsBefore();
}

TEST_F(FileViewerTest, AFileThatDoesNotOpenIsReportedAndNothingElseChanges) {
  ScriptedOperator op({});
  View("NOFILE.TXT", op);
  EXPECT_NE(RowText(25).find("Error :  File: NOFILE.TXT NOT FOUND !!"), std::string::npos);
  EXPECT_EQ(Tones(), 3u);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), BeforeText(row)) << row;
}

// The name box is gone as soon as the name is read: the viewer's page shows where the
// box stood, and the screen given back at the end has no box in it.
TEST_F(FileViewerTest, AltVAsksForTheNameOfAFileInAnyCase) {
  PutFile("notes.txt", Lines(30));
  ScriptedOperator op({"notes.txt\r", kEsc});
  steps = 2;
  View("", op, kViewAsk);
  EXPECT_EQ(Trimmed(op.SeenText(0, 11, 2, 79)), "     VIEW-File or RETURN for None:");
  EXPECT_EQ(Trimmed(op.SeenText(0, 13, 2, 79)), "     >");
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(Row(op, 1, row), Numbered(row - 2)) << row;
  EXPECT_EQ(op.SeenCell(1, 1, 10), before[9 * 80]);
  EXPECT_EQ(Row(op, 1, 23), Numbered(21));
  ExpectScreenAsBefore();
}

TEST_F(FileViewerTest, AltVClosesAnOpenCaptureFileFirst) {
  PutFile("notes.txt", Lines(3));
  {
    ScriptedOperator opening({"cap.txt\r"});
    OpenCaptureFile();
  }
  ASSERT_TRUE(capture.captureOpen);
  MessageLog log;
  ScriptedOperator op({"notes.txt\r", kEsc});
  steps = 2;
  View("", op, kViewAsk);
  EXPECT_FALSE(capture.captureOpen);
  ASSERT_FALSE(log.Messages().empty());
  EXPECT_EQ(log.Messages().front(), "Receive file is closed!!");
  EXPECT_EQ(Row(op, 1, 3), Numbered(1));
}

TEST_F(FileViewerTest, AltVWithoutANameOrWithAMissingFileLeavesNoBox) {
  for (const char* typed : {"\r", "\x1b", "nofile\r"}) {
    ScriptedOperator op({typed});
    steps = 1;
    View("", op, kViewAsk);
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), BeforeText(row)) << row;
  }
  EXPECT_NE(RowText(25).find("Error :  File: NOFILE NOT FOUND !!"), std::string::npos);
  EXPECT_EQ(Tones(), 3u);
}

// Q, P, G, "!" and Ctrl-R have the byte values of the scan codes of PgDn, Down, Home,
// ALT-F and ALT-E; typed, they are ordinary keys and do nothing.
TEST_F(FileViewerTest, OrdinaryKeysWithTheBytesOfScanCodesDoNothing) {
  PutFile("TELVARA.LOG", Lines(30));
  ScriptedOperator op({"QPG!\x12", kEsc});
  steps = 2;
  View("", op, kViewLogbook);
  EXPECT_TRUE(op.SeenBefore(1) == op.SeenBefore(0));
  ExpectScreenAsBefore();
}

struct LongLineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;  // rows 3 on, trailing blanks dropped
};

class FileViewerLongLineTest : public FileViewerTest,
                               public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(FileViewerLongLineTest, ALongLineGoesOnInTheNextLine) {
  PutFile("A.TXT", GetParam().bytes);
  ScriptedOperator op({kEsc});
  steps = 1;
  View("A.TXT", op);
  const std::vector<std::string>& rows = GetParam().rows;
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Row(op, 0, int(3 + i)), rows[i]) << i;
  EXPECT_EQ(Row(op, 0, int(3 + rows.size())), EndMessage("A.TXT"));
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// 300 bytes with CR alone between them are one line of 300: 255, then 45 on a new line.
// A TAB counts with its expansion, so the line breaks before a byte that would be cut.
INSTANTIATE_TEST_SUITE_P(LongLines, FileViewerLongLineTest,
                         ::testing::Values(LongLineCase{"CrOnlyLineEnds",
                                                        Repeat("abc\r", 100),
                                                        {Repeat("abc", 26), Repeat("abc", 26),
                                                         Repeat("abc", 26), Repeat("abc", 7),
                                                         Repeat("abc", 15)}},
                                           // A line that fills its rows to the edge
                                           // is followed by the next line at once.
                                           LongLineCase{"FullRowsNeedNoEmptyRow",
                                                        std::string(78, 'a') + "\r\n" +
                                                            std::string(156, 'b') + "\r\nc\r\n",
                                                        {std::string(78, 'a'),
                                                         std::string(78, 'b'),
                                                         std::string(78, 'b'), "c"}},
                                           LongLineCase{"TabsCountExpanded",
                                                        "\t" + std::string(250, 'x') + "\r\n",
                                                        {std::string(8, ' ') + std::string(70, 'x'),
                                                         std::string(78, 'x'), std::string(78, 'x'),
                                                         std::string(21, 'x'), "xxx"}}),
                         [](const ::testing::TestParamInfo<LongLineCase>& info) {
                           return std::string(info.param.name);
                         });

class LogbookSearchTest : public FileViewerTest {
 protected:
  void SetUp() override {
    FileViewerTest::SetUp();
    PutFile("TELVARA.LOG",
            "DL1ABC   P 05.03.2026 07:04 07:30 first\r\n"
            "G4XYZ    A 05.03.2026 08:00 08:10\r\n"
            "dl1abc   P 06.03.2026 09:00 09:05 second\tone\r\n"
            "OH2QQ    P 06.03.2026 10:00 10:20 met Dl1Abc\r\n"
            "F6AAA    P 07.03.2026 11:00 11:30\r\n");
  }
};

TEST_F(LogbookSearchTest, LowerCaseTextFindsEveryCaseOneMatchAtATime) {
  ScriptedOperator op({Extended(kAltF), "dl1abc\r", " ", " ", " ", Extended(kPgDn)});
  steps = 6;
  View("", op, kViewLogbook);

  EXPECT_EQ(op.SeenText(1, 11, 21, 33), " Seek for:  >");
  EXPECT_EQ(op.SeenCell(1, 20, 10).ch, 0xC9);
  EXPECT_EQ(Trimmed(op.SeenText(1, 24, 2, 79)), "");
  EXPECT_EQ(op.SeenText(2, 25, 38, 48), " Alt-A=All ");
  EXPECT_EQ(Row(op, 2, 2), "DL1ABC   P 05.03.2026 07:04 07:30 FIRST");
  EXPECT_EQ(Row(op, 2, 3), "");
  EXPECT_EQ(Row(op, 3, 3), "DL1ABC   P 06.03.2026 09:00 09:05 SECOND\tONE");
  EXPECT_EQ(Row(op, 4, 4), "OH2QQ    P 06.03.2026 10:00 10:20 MET DL1ABC");
  EXPECT_EQ(Row(op, 4, 5), "");
  EXPECT_EQ(Row(op, 5, 6), EndMessage("TELVARA.LOG"));
  EXPECT_EQ(op.SeenText(5, 25, 38, 48), " ALT-F=Find");
  ExpectScreenAsBefore();
}

TEST_F(LogbookSearchTest, AltAAtTheFirstMatchListsTheRestWithoutStopping) {
  ScriptedOperator op({Extended(kAltF), "P 0\r", Extended(kAltA), kEsc});
  steps = 4;
  View("", op, kViewLogbook);
  EXPECT_EQ(Row(op, 2, 2), "DL1ABC   P 05.03.2026 07:04 07:30 FIRST");
  EXPECT_EQ(Row(op, 2, 3), "");
  EXPECT_EQ(Row(op, 3, 5), "F6AAA    P 07.03.2026 11:00 11:30");
  EXPECT_EQ(Row(op, 3, 7), EndMessage("TELVARA.LOG"));
  ExpectScreenAsBefore();
}

TEST_F(LogbookSearchTest, EscAtAMatchLeavesTheViewer) {
  ScriptedOperator op({Extended(kAltF), "G4\r", kEsc});
  steps = 3;
  View("", op, kViewLogbook);
  EXPECT_EQ(Row(op, 2, 2), "G4XYZ    A 05.03.2026 08:00 08:10");
  ExpectScreenAsBefore();
}

TEST_F(LogbookSearchTest, NoSearchTextKeepsThePlaceInTheFile) {
  PutFile("TELVARA.LOG", Lines(30));
  ScriptedOperator op({Extended(kAltF), "\r", Extended(kDown), kEsc});
  steps = 4;
  View("", op, kViewLogbook);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(op.SeenText(2, row), op.SeenText(0, row)) << row;
  }
  EXPECT_EQ(Row(op, 3, 23), Numbered(22));
  EXPECT_EQ(Row(op, 3, 2), Numbered(1));
  ExpectScreenAsBefore();
}

TEST_F(LogbookSearchTest, AltFFindsNothingOutsideTheLogbook) {
  ScriptedOperator op({Extended(kAltF), kEsc});
  steps = 2;
  View("TELVARA.LOG", op);
  EXPECT_TRUE(op.SeenBefore(1) == op.SeenBefore(0));
}

// A terminating signal while the viewer is open: the exit handler closes it.
TEST_F(FileViewerTest, TheExitHandlerClosesAnOpenViewer) {
  PutFile("A.TXT", Lines(30));
  ScriptedOperator op({kEsc});
  bool closed = false;
  op.Before(0, [&] {
    platform::errorAddr = "signal SIGTERM";
    ExitHandler();
    platform::errorAddr.clear();
    closed = !viewer.viewerOpen && viewer.viewerFile.fd < 0 && screen.screenTop == 1;
  });
  steps = 1;
  View("A.TXT", op);
  EXPECT_TRUE(closed);
}

}  // namespace
