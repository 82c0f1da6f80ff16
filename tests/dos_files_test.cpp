// Files as the program's file commands see them: MS-DOS names on a case-sensitive disk,
// CR LF text lines, byte files for reading and writing or for reading only, and the
// result code of every failure.
#include "platform/dos/dos_files.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/exit.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return char(std::toupper(c)); });
  return s;
}

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/telvara-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(dir);
  }
  // Creates a file on disk, path relative to the test directory.
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories(fs::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(dir + "/" + rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The name as the operator types it: the test directory upper-cased too.
  std::string Dos(const std::string& rel) { return Upper(dir + "/" + rel); }

  std::vector<std::string> ReadLines(const std::string& name) {
    TextFile f;
    Assign(f, name);
    EXPECT_EQ(Reset(f), 0);
    std::vector<std::string> lines;
    Text line;
    while (!Eof(f)) {
      EXPECT_EQ(ReadLn(f, line), 0);
      lines.push_back(line.str());
    }
    EXPECT_EQ(Close(f), 0);
    return lines;
  }

  std::string dir;
};

TEST_F(DosFilesTest, ExistingFilesOpenWhateverTheCaseOfEachComponent) {
  Put("telvara.cfg", "lower\r\n");
  Put("Texts/Cq.Txt", "mixed\r\n");
  Put("exact.txt", "small\r\n");
  Put("EXACT.TXT", "capital\r\n");
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {Dos("TELVARA.CFG"), "lower"},
      {dir + "/telvara.cfg", "lower"},
      {Dos("TEXTS/CQ.TXT"), "mixed"},
      {Dos("TEXTS\\CQ.TXT"), "mixed"},
      {dir + "/EXACT.TXT", "capital"},  // an exact match wins
      {dir + "/exact.txt", "small"},
      {dir + "/Exact.txt", "capital"},  // else the first match in byte order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLines(c.name), std::vector<std::string>{c.line}) << c.name;
    ByteFile b;
    Assign(b, c.name);
    EXPECT_EQ(Reset(b), 0) << c.name;
    EXPECT_EQ(FileSize(b), c.line.size() + 2);
    Close(b);
  }
  EXPECT_TRUE(FileExists(Dos("TEXTS/CQ.TXT")));
  EXPECT_FALSE(FileExists(Dos("TEXTS")));
  EXPECT_FALSE(FileExists(Dos("NONE.TXT")));
  EXPECT_EQ(FullPath(Dos("TEXTS/./../TELVARA.CFG")), dir + "/telvara.cfg");
  EXPECT_EQ(FullPath("NEW.TXT"), fs::current_path().string() + "/NEW.TXT");
}

// The program's names are code page 437; on the disk they are in the locale's
// characters, where the operator's other programs find them: "nötig.txt" in UTF-8 is
// the name N, 94h, TIG.TXT the operator typed.
TEST_F(DosFilesTest, NamesBeyondAsciiAreInTheLocalesCharactersOnTheDisk) {
  const std::string oldLocale = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  Put("n\xC3\xB6tig.txt", "umlaut\r\n");
  EXPECT_EQ(ReadLines(dir + "/N\x94TIG.TXT"), std::vector<std::string>{"umlaut"});
  EXPECT_EQ(FullPath(dir + "/N\x94TIG.TXT"), dir + "/n\x94tig.txt");
  TextFile made;
  Assign(made, dir + "/T\x82ST\xAB.TXT");
  EXPECT_EQ(Rewrite(made), 0);
  EXPECT_EQ(Close(made), 0);
  EXPECT_TRUE(fs::exists(dir + "/T\xC3\xA9ST\xC2\xBD.TXT"));  // TéST½.TXT
  std::setlocale(LC_CTYPE, oldLocale.c_str());
}

TEST_F(DosFilesTest, CreatedFilesTakeTheNameAsGivenUnlessOneExistsButForCase) {
  Put("telvara.log", "old\r\n");
  TextFile log;
  Assign(log, Dos("TELVARA.LOG"));
  ASSERT_EQ(Rewrite(log), 0);
  EXPECT_EQ(WriteLn(log, "new"), 0);
  EXPECT_EQ(Close(log), 0);

  ByteFile capture;
  Assign(capture, dir + "/CAPTURE.TXT");
  ASSERT_EQ(Rewrite(capture), 0);
  EXPECT_EQ(Close(capture), 0);

  EXPECT_EQ(Entries(), (std::vector<std::string>{"CAPTURE.TXT", "telvara.log"}));
  EXPECT_EQ(Get("telvara.log"), "new\r\n");
}

TEST_F(DosFilesTest, ReadOnlyFilesCannotBeOpenedForWriting) {
  Put("readonly.txt", "keep\r\n");
  chmod((dir + "/readonly.txt").c_str(), 0444);
  ByteFile b;
  Assign(b, Dos("READONLY.TXT"));
  EXPECT_EQ(Reset(b), kAccessDenied);
  EXPECT_EQ(Rewrite(b), kAccessDenied);
  TextFile t;
  Assign(t, Dos("READONLY.TXT"));
  EXPECT_EQ(Rewrite(t), kAccessDenied);
  EXPECT_EQ(Append(t), kAccessDenied);
  EXPECT_EQ(Get("readonly.txt"), "keep\r\n");
  EXPECT_EQ(ReadLines(Dos("READONLY.TXT")), std::vector<std::string>{"keep"});  // reading is fine
}

TEST_F(DosFilesTest, FailedOpensGiveTheirCodes) {
  Put("sub/file.txt", "x");
  const struct {
    std::string name;
    int code;
  } cases[] = {
      {Dos("NOFILE.TXT"), kFileNotFound},
      {Dos("NODIR/FILE.TXT"), kPathNotFound},
      {Dos("SUB/FILE.TXT/X"), kPathNotFound},
      {Dos("SUB"), kAccessDenied},
  };
  for (const auto& c : cases) {
    TextFile t;
    Assign(t, c.name);
    EXPECT_EQ(Reset(t), c.code) << c.name;
    ByteFile b;
    Assign(b, c.name);
    EXPECT_EQ(Reset(b), c.code) << c.name;
  }
  TextFile t;
  Assign(t, Dos("NODIR/NEW.TXT"));
  EXPECT_EQ(Rewrite(t), kPathNotFound);
  Assign(t, Dos("MISSING.LOG"));
  EXPECT_EQ(Append(t), kFileNotFound);
}

TEST_F(DosFilesTest, TextLinesEndAtLfWithOrWithoutCrAndTheTextEndsAtCtrlZ) {
  Put("a.txt", "one\r\ntwo\nthree\rX\r\n\r\nlast");
  EXPECT_EQ(ReadLines(Dos("A.TXT")),
            (std::vector<std::string>{"one", "two", "three\rX", "", "last"}));
  Put("dos.txt", "a\r\nb\r\n\x1a junk\r\n");
  EXPECT_EQ(ReadLines(Dos("DOS.TXT")), (std::vector<std::string>{"a", "b"}));

  Put("long.txt", std::string(300, 'x') + "\r\nnext\r\n");
  const std::vector<std::string> lines = ReadLines(Dos("LONG.TXT"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST_F(DosFilesTest, ReadingPastTheEndGivesEmptyLines) {
  Put("one.txt", "only\r\n");
  TextFile f;
  Assign(f, Dos("ONE.TXT"));
  ASSERT_EQ(Reset(f), 0);
  Text line;
  EXPECT_EQ(ReadLn(f, line), 0);
  EXPECT_EQ(line, "only");
  EXPECT_TRUE(Eof(f));
  EXPECT_EQ(ReadLn(f, line), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(Close(f), 0);
}

// A reader's limit: a file of that many bytes is read whole; one byte more and the text
// ends at the limit, and the reader can tell.
TEST_F(DosFilesTest, AReadLimitEndsTheTextWhereItLies) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
    bool pastLimit;
  } cases[] = {
      {"abc\r\ndefg", {"abc", "defg"}, false},
      {"abc\r\ndefgh", {"abc", "defg"}, true},
      {std::string(2000, 'x'), {std::string(255, 'x')}, true},
  };
  for (const auto& c : cases) {
    Put("lim.txt", c.bytes);
    TextFile f;
    Assign(f, Dos("LIM.TXT"));
    f.readLimit = c.bytes.size() > 100 ? 1000 : 9;
    ASSERT_EQ(Reset(f), 0);
    std::vector<std::string> lines;
    Text line;
    while (!Eof(f)) {
      EXPECT_EQ(ReadLn(f, line), 0);
      lines.push_back(line.str());
    }
    EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 20);
    EXPECT_EQ(ReadPastLimit(f), c.pastLimit) << c.bytes.substr(0, 20);
    EXPECT_LE(f.bytesRead, f.readLimit + 1);
    EXPECT_EQ(Close(f), 0);
  }
}

TEST_F(DosFilesTest, WrittenTextHasCrLfAndAppendGoesOverAFinalCtrlZ) {
  TextFile f;
  Assign(f, Dos("OUT.TXT"));
  ASSERT_EQ(Rewrite(f), 0);
  EXPECT_EQ(WriteLn(f, "abc"), 0);
  EXPECT_EQ(Write(f, "de"), 0);
  EXPECT_EQ(WriteLn(f), 0);
  EXPECT_EQ(Close(f), 0);
  EXPECT_EQ(Get("OUT.TXT"), "abc\r\nde\r\n");

  Put("log.txt", "old\r\n\x1a");
  Assign(f, Dos("LOG.TXT"));
  ASSERT_EQ(Append(f), 0);
  EXPECT_EQ(WriteLn(f, "new"), 0);
  EXPECT_EQ(Close(f), 0);
  EXPECT_EQ(Get("log.txt"), "old\r\nnew\r\n");
}

TEST_F(DosFilesTest, OperationsOnTheWrongModeAreRefused) {
  TextFile f;
  Assign(f, Dos("M.TXT"));
  Text line;
  EXPECT_EQ(ReadLn(f, line), kFileNotOpen);
  EXPECT_EQ(WriteLn(f, "x"), kFileNotOpen);
  EXPECT_EQ(Close(f), kFileNotOpen);
  ASSERT_EQ(Rewrite(f), 0);
  EXPECT_EQ(ReadLn(f, line), kFileNotOpenForInput);
  EXPECT_EQ(Close(f), 0);
  ASSERT_EQ(Reset(f), 0);
  EXPECT_EQ(WriteLn(f, "x"), kFileNotOpenForOutput);
  EXPECT_EQ(Close(f), 0);
  ByteFile b;
  uint8_t byte = 0;
  EXPECT_EQ(Read(b, byte), kFileNotOpen);
  EXPECT_EQ(Write(b, 1), kFileNotOpen);
  EXPECT_EQ(Close(b), kFileNotOpen);
}

TEST_F(DosFilesTest, ByteFilesReadAndWriteAtTheirPosition) {
  ByteFile f;
  Assign(f, Dos("BYTES.BIN"));
  ASSERT_EQ(Rewrite(f), 0);
  uint8_t byte = 0;
  EXPECT_EQ(Read(f, byte), kDiskReadError);  // an empty file's first read fails
  for (char c : std::string("abc")) EXPECT_EQ(Write(f, uint8_t(c)), 0);
  EXPECT_EQ(FilePos(f), 3u);
  EXPECT_TRUE(Eof(f));
  ASSERT_EQ(Seek(f, 0), 0);
  EXPECT_EQ(Read(f, byte), 0);  // fills the read-ahead
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(Write(f, 'X'), 0);  // overwrites within it
  ASSERT_EQ(Seek(f, 1), 0);
  EXPECT_EQ(Read(f, byte), 0);
  EXPECT_EQ(byte, 'X');
  ASSERT_EQ(Seek(f, FileSize(f)), 0);
  EXPECT_EQ(Write(f, 'd'), 0);
  EXPECT_EQ(Read(f, byte), kDiskReadError);
  EXPECT_EQ(FileSize(f), 4u);
  EXPECT_EQ(Close(f), 0);
  EXPECT_EQ(Get("BYTES.BIN"), "aXcd");

  ASSERT_EQ(Reset(f), 0);  // an existing file keeps its bytes
  EXPECT_EQ(FileSize(f), 4u);
  EXPECT_FALSE(Eof(f));
  EXPECT_EQ(Close(f), 0);
}

TEST_F(DosFilesTest, ByteFilesOpenedForReadingOnlyTakeReadOnlyFiles) {
  Put("readonly.txt", "ab");
  chmod((dir + "/readonly.txt").c_str(), 0444);
  ByteFile f;
  Assign(f, Dos("READONLY.TXT"));
  ASSERT_EQ(ResetReadOnly(f), 0);
  uint8_t byte = 0;
  EXPECT_EQ(Read(f, byte), 0);
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(Write(f, 'X'), kFileNotOpenForOutput);
  EXPECT_EQ(Close(f), 0);
  EXPECT_EQ(Get("readonly.txt"), "ab");
  Assign(f, Dos("MISSING"));
  EXPECT_EQ(ResetReadOnly(f), kFileNotFound);
}

// A FIFO, a device and a terminal named where a file should be: nothing waits in the
// open, nothing reads for ever, and nothing writes into a terminal.
TEST_F(DosFilesTest, FilesThatAreNotFilesAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir + "/zero");
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fs::create_symlink(ttyname(slave), dir + "/tty");
  struct Case {
    const char* name;
    int textRead, byteRead, textWrite, byteReadWrite;
  };
  const Case cases[] = {
      {"FIFO", kFileNotFound, kFileNotFound, kFileNotFound, kFileNotFound},
      {"ZERO", kFileNotFound, kFileNotFound, 0, 0},
      {"TTY", kFileNotFound, kFileNotFound, kAccessDenied, kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile t;
    Assign(t, Dos(c.name));
    EXPECT_EQ(Reset(t), c.textRead);
    Close(t);
    EXPECT_EQ(Rewrite(t), c.textWrite);
    Close(t);
    ByteFile b;
    Assign(b, Dos(c.name));
    EXPECT_EQ(ResetReadOnly(b), c.byteRead);
    Close(b);
    EXPECT_EQ(Reset(b), c.byteReadWrite);
    EXPECT_TRUE(Eof(b)) << "a device has no bytes to read";
    Close(b);
  }
  for (const char* made : {"/fifo", "/zero", "/tty"}) fs::remove(dir + made);
  close(master);
  close(slave);
}

// A loop that reads a long file in a program asked to end ends at its next buffer.
TEST(DosFilesSignalTest, AReadLoopEndsWithTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char name[] = "/tmp/telvara-long-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);  // 1 GB, sparse
  close(fd);
  static std::string longFile;
  longFile = name;
  EXPECT_EXIT(platform::RunProgram([] {
                raise(SIGTERM);
                TextFile t;
                Assign(t, longFile);
                Reset(t);
                for (Text line; !Eof(t);) ReadLn(t, line);
                return 0;
              }),
              ::testing::ExitedWithCode(128 + SIGTERM), "signal SIGTERM");
  unlink(name);
}

TEST_F(DosFilesTest, AFullDiskIsAWriteError) {
  TextFile t;
  Assign(t, "/dev/full");
  ASSERT_EQ(Rewrite(t), 0);
  EXPECT_EQ(WriteLn(t, "line"), kDiskWriteError);
  EXPECT_EQ(Write(t, "x"), kDiskWriteError);
  Close(t);
  ASSERT_EQ(Append(t), 0);
  EXPECT_EQ(WriteLn(t, "line"), kDiskWriteError);
  Close(t);
  ByteFile b;
  Assign(b, "/DEV/FULL");
  ASSERT_EQ(Reset(b), 0);
  EXPECT_EQ(Write(b, 'x'), kDiskWriteError);
  Close(b);
}

}  // namespace
