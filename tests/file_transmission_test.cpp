// The sending loop as the controller and the operator meet it: the frames of each
// chunk with their pacing, the bytes a file may not send, the stops (ESC, the link
// down, the other station sending, a read error, the end), WORDOUT around the text,
// and F8's choice of CQ file with its messages.
#include "files/file_transmission.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fake_machine.h"
#include "files/capture_file.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "message_watch.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"
#include "screen/panes.h"

namespace {

namespace fs = std::filesystem;

std::string Frame(const std::string& body) {
  return "\x01" + body + "\x17";
}

class FileTransmissionTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    linkStatus.linkState = LinkState::kUnproto;
    linkStatus.modeFamily = 'P';
    linkStatus.sending = true;
  }
  std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
  void Put(const std::string& name, const std::string& bytes) { PutFile(Path(name), bytes); }
  // Opens and sends a file; the wire then holds what the controller received.
  void Send(const std::string& name) {
    ASSERT_TRUE(OpenTransmitFile(name));
    TransmitFile();
  }
  // What went out between the WORDOUT-off and WORDOUT-on frames.
  std::string Text() const {
    const std::string sent = wire->SentText();
    const size_t start = sent.find(Frame("OWON"));
    const size_t end = sent.rfind(Frame("OWOY"));
    if (start == std::string::npos || end == std::string::npos) return "no WORDOUT frames";
    return sent.substr(start + 6, end - start - 6);
  }
  // Machine time at which the nth byte (0-based) of the sent text went out.
  uint64_t TimeOfTextByte(size_t n) const {
    return wire->sent[wire->SentText().find(Frame("OWON")) + 6 + n].atMs;
  }

  TempFolder folder;
};

TEST_F(FileTransmissionTest, AHundredBytesGoAsTwoWholeDataFramesOf79And21) {
  const std::string text(100, 'x');
  Put("HUNDRED.TXT", text);
  MessageWatch watch;
  Send("HUNDRED.TXT");
  EXPECT_EQ(Text(), Frame(" " + text.substr(0, 79)) + Frame(" " + text.substr(79)));
  EXPECT_EQ(watch.messages,
            (std::vector<std::string>{"Reading the file: HUNDRED.TXT   To STOP use ESC!!",
                                      "End of reading file: HUNDRED.TXT !"}));
  EXPECT_EQ(Tones(), 0u);
  EXPECT_TRUE(operating.wordOut);
  EXPECT_EQ(RowText(19, 2, 79), std::string(78, 'x'));  // the pane shows what is sent
  EXPECT_EQ(RowText(20, 2, 23), std::string(22, 'x'));
}

TEST_F(FileTransmissionTest, EachByteCostsTwoCharDelaysACrALineDelayAndAnLfOneCharDelay) {
  Put("PACE.TXT", "AB\r\nC");
  Send("PACE.TXT");
  ASSERT_EQ(Text(), Frame(" AB\rC"));                     // the LF is not sent
  EXPECT_EQ(TimeOfTextByte(1) - TimeOfTextByte(0), 20u);  // SOH, space
  EXPECT_EQ(TimeOfTextByte(3) - TimeOfTextByte(2), 20u);  // A, B
  EXPECT_EQ(TimeOfTextByte(4) - TimeOfTextByte(3), 20u);  // B, CR
  EXPECT_EQ(TimeOfTextByte(5) - TimeOfTextByte(4), 45u);  // CR, (LF), C
  EXPECT_EQ(TimeOfTextByte(6) - TimeOfTextByte(5), 20u);  // C, ETB
  const size_t woy = wire->SentText().rfind(Frame("OWOY"));
  EXPECT_GE(wire->sent[woy].atMs - TimeOfTextByte(6), 1000u + 20u);  // the pause before WOY
}

TEST_F(FileTransmissionTest, FramingBytesAreEscapedA04hIsLeftOutAndCtrlZEndsTheText) {
  Put("CTRL.TXT", "a\001b\020c\027d\004e\032f");
  MessageWatch watch;
  Send("CTRL.TXT");
  EXPECT_EQ(Text(), Frame(" a\020\001b\020\020c\020\027de"));
  EXPECT_EQ(watch.messages,
            (std::vector<std::string>{"Reading the file: CTRL.TXT   To STOP use ESC!!",
                                      "End of reading file: CTRL.TXT !",
                                      "Ctrl-Z ends the text: rest of CTRL.TXT NOT sent !"}));
  EXPECT_EQ(Tones(), 3u);
}

// The Ctrl-Z that ends a DOS text file is no text cut short.
TEST_F(FileTransmissionTest, ACtrlZAtTheEndOfTheFileIsNoCut) {
  Put("DOS.TXT", "de\r\n\032");
  MessageWatch watch;
  Send("DOS.TXT");
  EXPECT_EQ(Text(), Frame(" de\r"));
  EXPECT_EQ(watch.messages.back(), "End of reading file: DOS.TXT !");
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(FileTransmissionTest, DuringTheMaildropCheckTheTextGoesOutBare) {
  linkStatus.linkState = LinkState::kStandby;
  hostModeState.maildropCheck = true;
  hostModeState.dumbTerminal = true;
  Put("MAIL.TXT", std::string(80, 'm'));
  Send("MAIL.TXT");
  // Nor do WORDOUT frames go to the controller's command mode, into the text.
  EXPECT_EQ(wire->SentText(), std::string(80, 'm'));
  EXPECT_TRUE(operating.wordOut);
}

TEST_F(FileTransmissionTest, AnEmptyFileSendsOneEmptyFrameAndEnds) {
  Put("EMPTY.TXT", "");
  MessageWatch watch;
  Send("EMPTY.TXT");
  EXPECT_EQ(Text(), Frame(" "));
  EXPECT_EQ(watch.messages.back(), "End of reading file: EMPTY.TXT !");
}

TEST_F(FileTransmissionTest, AFifoIsNoFileToSendAndNothingWaitsForAWriter) {
  ASSERT_EQ(mkfifo(Path("PIPE").c_str(), 0600), 0);
  MessageWatch watch;
  EXPECT_FALSE(OpenTransmitFile("PIPE"));
  EXPECT_EQ(watch.messages, std::vector<std::string>{" Error :  File PIPE  NOT FOUND "});
  EXPECT_EQ(wire->SentText(), "");
}

TEST_F(FileTransmissionTest, AReadOnlyFileIsSent) {
  Put("RO.TXT", "ro");
  chmod(Path("RO.TXT").c_str(), 0444);
  Send("RO.TXT");
  EXPECT_EQ(Text(), Frame(" ro"));
}

TEST_F(FileTransmissionTest, TheTransmitPanesLineBreakGoesIntoTheText) {
  // The space lands in column 67, past the wrap column: the pane breaks the line and
  // queues LF and CR, which go out before the next byte of the file.
  Put("WRAP.TXT", std::string(65, 'w') + " yz");
  Send("WRAP.TXT");
  EXPECT_EQ(Text(), Frame(" " + std::string(65, 'w') + " \ryz"));
  EXPECT_EQ(RowText(20, 2, 3), "yz");
}

// A Linux editor ends its lines in LF alone, an old Mac editor in CR alone: the partner
// gets the CR of each line end all the same, and the pane shows the lines one under the
// other.
TEST_F(FileTransmissionTest, ALineEndOfLfOrCrAloneGoesOutAsCr) {
  const struct {
    const char* file;
    const char* sent;
    const char* secondRow;
  } cases[] = {
      {"ONE\nTWO\n", " ONE\rTWO\r", "TWO"},
      {"ONE\r\nTWO\r\n", " ONE\rTWO\r", "TWO"},
      {"ONE\n\nTWO", " ONE\r\rTWO", "   "},
      {"ONE\r\n\nTWO", " ONE\r\rTWO", "   "},
      {"ONE\rTWO\r", " ONE\rTWO\r", "TWO"},
      {"ONE\r\rTWO", " ONE\r\rTWO", "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    wire->sent.clear();
    ClearTransmitPane();
    Put("LINES.TXT", c.file);
    Send("LINES.TXT");
    EXPECT_EQ(Text(), Frame(c.sent));
    EXPECT_EQ(RowText(19, 2, 4), "ONE");
    EXPECT_EQ(RowText(20, 2, 4), c.secondRow);
  }
}

TEST_F(FileTransmissionTest, AMissingFileIsNotFound) {
  MessageWatch watch;
  EXPECT_FALSE(OpenTransmitFile("NOSUCH.TXT"));
  EXPECT_EQ(watch.messages, std::vector<std::string>{" Error :  File NOSUCH.TXT  NOT FOUND "});
  EXPECT_EQ(Tones(), 3u);
  EXPECT_EQ(wire->SentText(), "");
}

// How a sending of 300 bytes (four chunks) ends when something happens during its
// first chunk, which goes out from 1020 ms to about 2660 ms.
struct StopCase {
  const char* name;
  std::string controllerSays;  // delivered at 1500 ms
  std::vector<uint8_t> keys;   // typed at 1500 ms; 0 starts an extended key
  size_t chunksSent;           // whole chunks of file text that went out
  bool stopped;                // the stop message and the cleared pane
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StopTest : public FileTransmissionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, TheLoopEndsAfterTheCurrentChunk) {
  const StopCase& c = GetParam();
  Put("STOP.TXT", std::string(300, 's'));
  wire->Deliver(c.controllerSays, 1500);
  TypeKeysAt(1500, std::string(c.keys.begin(), c.keys.end()));
  MessageWatch watch;
  Send("STOP.TXT");
  const std::string text = Text();
  EXPECT_EQ(text.substr(0, c.chunksSent * 82), [&] {
    std::string frames;
    for (size_t i = 0; i < c.chunksSent; ++i) frames += Frame(" " + std::string(79, 's'));
    return frames;
  }());
  const std::string stop = "Reading is STOPPED ! ( ESC or Link down)";
  EXPECT_EQ(watch.messages.back() == stop, c.stopped);
  if (c.stopped) {
    EXPECT_EQ(text.substr(c.chunksSent * 82), Frame("OTC")) << "no text frame after the chunk";
    EXPECT_EQ(RowText(19, 2, 10), std::string(9, ' '));
    EXPECT_EQ(text.find(std::string(80, 's')), std::string::npos);
  } else {
    EXPECT_EQ(watch.messages.back(), "End of reading file: STOP.TXT !");
  }
  EXPECT_TRUE(operating.wordOut);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopTest,
    ::testing::Values(StopCase{"Esc", "", {0x1B}, 1, true},
                      StopCase{"KeysBeforeEscDelayIt", "", {'a', 0x1B}, 2, true},
                      // ALT-] has the scan code 27, ESC's byte: an extended key is one key.
                      StopCase{"ExtendedKeyIsNoEsc", "", {0, 27}, 3, false},
                      StopCase{"LinkDown", Frame("P*** DISCONNECTED: DK5XY\r"), {}, 1, true},
                      StopCase{"OtherStationSends", Frame("OOPPG2R"), {}, 1, true},
                      StopCase{"StatusStillSending", Frame("OOPPD4S"), {}, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An adapter pulled out during the sending: the rest would go nowhere while the pane
// showed it going out and the end was said as if it had.
TEST_F(FileTransmissionTest, ADeviceThatGoesStopsTheSendingAfterTheCurrentChunk) {
  Put("GONE.TXT", std::string(300, 'g'));
  RunAt(1500, [&] {
    wire->present = false;
    wire->Close();
  });
  MessageWatch watch;
  Send("GONE.TXT");
  EXPECT_EQ(watch.messages.back(), "Reading is STOPPED ! ( ESC or Link down)");
  EXPECT_EQ(RowText(19, 2, 10), std::string(9, ' '));
}

TEST_F(FileTransmissionTest, AReadErrorStopsAfterTheBytesReadBeforeIt) {
  // The first read takes 512 bytes ahead; the file is cut before the reader needs more.
  Put("CUT.TXT", std::string(600, 'c'));
  RunAt(1500, [&] { fs::resize_file(Path("CUT.TXT"), 0); });
  MessageWatch watch;
  Send("CUT.TXT");
  std::string frames;
  for (int i = 0; i < 6; ++i) frames += Frame(" " + std::string(79, 'c'));
  EXPECT_EQ(Text(), frames + Frame(" " + std::string(512 - 6 * 79, 'c')));
  EXPECT_EQ(watch.messages.back(), " READ ERROR in file: CUT.TXT !");
  EXPECT_EQ(Tones(), 1u + 3u);  // the alert "P", then the error tones
}

TEST_F(FileTransmissionTest, AltSSendsTheNamedFileWithTheBoxGoneAtOnce) {
  Put("qso.txt", "hello");  // found whatever the case of the typed name
  const platform::Screen before = platform::VideoCells();
  TypeKeys("qso.txt\r");
  platform::Screen during{};
  RunAt(500, [&] { during = platform::VideoCells(); });  // "Reading the file" is on show
  MessageWatch watch;
  TransmitFileCommand();
  EXPECT_EQ(Text(), Frame(" hello"));
  EXPECT_EQ(watch.messages.front(), "Reading the file: QSO.TXT   To STOP use ESC!!");
  for (int row = 10; row <= 14; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const size_t cell = size_t((row - 1) * 80 + column - 1);
      ASSERT_EQ(during[cell], before[cell]) << "column " << column << ", row " << row;
    }
  }
}

TEST_F(FileTransmissionTest, AltSWithoutANameEndsQuietly) {
  const platform::Screen before = platform::VideoCells();
  TypeKeys("\r");
  MessageWatch watch;
  TransmitFileCommand();
  EXPECT_TRUE(watch.messages.empty());
  EXPECT_EQ(wire->SentText(), "");
  EXPECT_TRUE(platform::VideoCells() == before);
}

TEST_F(FileTransmissionTest, AltSClosesTheCaptureFileAndF8KeepsItOpen) {
  Put("TELVARA.CQP", "cq");
  platform::Assign(capture.captureFile, "CAPTURE.TXT");
  ASSERT_EQ(platform::Rewrite(capture.captureFile), 0);
  capture.captureOpen = true;
  CqCommand();
  EXPECT_TRUE(capture.captureOpen);
  MessageWatch watch;
  // After the closing message and its second wait, which drop the keys typed before.
  TypeKeysAt(platform::NowMs() + 2100, "TELVARA.CQP\r");
  TransmitFileCommand();
  EXPECT_FALSE(capture.captureOpen);
  EXPECT_EQ(watch.messages.front(), "Receive file is closed!!");
}

// A controller that acknowledges each data frame when it has taken it, and holds the
// acknowledgement while its buffer is busy: here each comes ackDelayMs after the frame.
class AckedSendingTest : public FileTransmissionTest {
 protected:
  void SetUp() override {
    FileTransmissionTest::SetUp();
    linkStatus.dataAcks = 1;  // typed text was acknowledged before
    wire->ackDelayMs = 3000;
  }
  struct DataFrameTimes {
    uint64_t sohMs, etbMs;
  };
  // Machine times of the head and the end of each data frame sent.
  std::vector<DataFrameTimes> DataFrames() const {
    std::vector<DataFrameTimes> frames;
    const std::string sent = wire->SentText();
    for (size_t at = sent.find("\x01 "); at != std::string::npos; at = sent.find("\x01 ", at + 1)) {
      frames.push_back({wire->sent[at].atMs, wire->sent[sent.find('\x17', at)].atMs});
    }
    return frames;
  }
  std::string Chunks(size_t count, char c) const {
    std::string frames;
    for (size_t i = 0; i < count; ++i) frames += Frame(" " + std::string(79, c));
    return frames;
  }
};

TEST_F(AckedSendingTest, EachChunkLeavesOnlyAfterTheAcknowledgementOfTheOneBefore) {
  Put("ACKED.TXT", std::string(300, 'a'));
  MessageWatch watch;
  Send("ACKED.TXT");
  EXPECT_EQ(Text(), Chunks(3, 'a') + Frame(" " + std::string(63, 'a')));
  const std::vector<DataFrameTimes> frames = DataFrames();
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 1; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(frames[i].sohMs, frames[i - 1].etbMs + 3000);
    EXPECT_LE(frames[i].sohMs, frames[i - 1].etbMs + 3200);  // and at once after it
  }
  // The end waits for the last chunk's acknowledgement too.
  const size_t woy = wire->SentText().rfind(Frame("OWOY"));
  EXPECT_GE(wire->sent[woy].atMs, frames.back().etbMs + 3000 + 1000);
  EXPECT_EQ(watch.messages.back(), "End of reading file: ACKED.TXT !");
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(AckedSendingTest, AControllerThatNeverAcknowledgedIsNotWaitedFor) {
  linkStatus.dataAcks = 0;
  wire->ackDelayMs.reset();
  Put("OLD.TXT", std::string(300, 'o'));
  MessageWatch watch;
  Send("OLD.TXT");
  const std::vector<DataFrameTimes> frames = DataFrames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_LE(frames[1].sohMs, frames[0].etbMs + 100);
  EXPECT_EQ(watch.messages.back(), "End of reading file: OLD.TXT !");
}

TEST_F(AckedSendingTest, TwoMinutesWithoutAnAcknowledgementStopTheFile) {
  wire->acksLeft = 1;
  Put("STUCK.TXT", std::string(300, 's'));
  MessageWatch watch;
  Send("STUCK.TXT");
  EXPECT_EQ(Text(), Chunks(2, 's'));  // the third chunk never goes
  EXPECT_EQ(watch.messages.back(), "No acknowledgement for 120 s: STUCK.TXT STOPPED !");
  EXPECT_EQ(Tones(), 3u);
  const size_t woy = wire->SentText().rfind(Frame("OWOY"));
  EXPECT_GE(wire->sent[woy].atMs, DataFrames()[1].etbMs + 120000);
  EXPECT_TRUE(operating.wordOut);
}

// Something happens at 4000 ms, while the sender waits for the acknowledgement of its
// first chunk (which comes at about 12660 ms).
struct WaitStopCase {
  const char* name;
  std::string controllerSays;
  std::string keys;
};

void PrintTo(const WaitStopCase& c, std::ostream* os) {
  *os << c.name;
}

class AckWaitStopTest : public AckedSendingTest,
                        public ::testing::WithParamInterface<WaitStopCase> {};

TEST_P(AckWaitStopTest, StopsTheFileWithinTheChunk) {
  const WaitStopCase& c = GetParam();
  wire->ackDelayMs = 10000;
  Put("WAIT.TXT", std::string(300, 'w'));
  wire->Deliver(c.controllerSays, 4000);
  TypeKeysAt(4000, c.keys);
  MessageWatch watch;
  Send("WAIT.TXT");
  EXPECT_EQ(Text(), Chunks(1, 'w') + Frame("OTC"));
  // After the stop message and its tones, long before the acknowledgement.
  EXPECT_LT(wire->sent[wire->SentText().rfind(Frame("OTC"))].atMs, 6000u);
  EXPECT_EQ(watch.messages.back(), "Reading is STOPPED ! ( ESC or Link down)");
  EXPECT_EQ(RowText(19, 2, 10), std::string(9, ' '));
}

const WaitStopCase kWaitStops[] = {
    {"Esc", "", "\x1b"},
    {"KeysBeforeEscDoNotDelayIt", "", "ab\x1b"},
    {"LinkDown", Frame("P*** DISCONNECTED: DK5XY\r"), ""},
};
INSTANTIATE_TEST_SUITE_P(WaitStops, AckWaitStopTest, ::testing::ValuesIn(kWaitStops),
                         [](const auto& info) { return std::string(info.param.name); });

// The status line from column 55 while the file goes, and after it. The chunks go at
// 1120, 5800, 10480 and 15160 ms, each acknowledged 3000 ms after its 1640 ms: the pace
// is 79 bytes in 4.7 s, and the time left counts down between acknowledgements.
TEST_F(AckedSendingTest, TheStatusLineShowsTheProgressEverySecondUntilTheEnd) {
  Put("PROGRESS.TXT", std::string(300, 'p'));
  const std::vector<std::pair<uint64_t, std::string>> expected{
      {2000, " TX 0/300 -:--"},     // the first chunk under way, no pace yet
      {6500, " TX 79/300 0:13"},    // acknowledged at 5740 ms: 221 bytes to go
      {7500, " TX 79/300 0:12"},    // the second chunk under way
      {9500, " TX 158/300 0:10"},   // waiting for its acknowledgement
      {10000, " TX 158/300 0:10"},  // (rounded up to the second)
      {10500, " TX 158/300 0:09"},
      {19500, " TX 300/300 0:00"},  // the last one acknowledged at 19460 ms
  };
  std::vector<std::pair<uint64_t, std::string>> seen;
  for (const auto& [at, text] : expected) {
    RunAt(at, [&seen, at] { seen.emplace_back(at, RowText(25, 55, 80)); });
  }
  Send("PROGRESS.TXT");
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].first);
    const std::string& text = expected[i].second;
    EXPECT_EQ(seen[i].second, text + std::string(26 - text.size(), ' '));
  }
  EXPECT_EQ(RowText(25, 55, 80), std::string(" 9600Bd\xb3") + "COM1\xb3TELVARA 1.15 ");
}

struct AltSCase {
  const char* name;
  LinkState state;
  bool maildropCheck;
  const char* message;  // the first message shown
};

void PrintTo(const AltSCase& c, std::ostream* os) {
  *os << c.name;
}

class AltSTest : public FileTransmissionTest, public ::testing::WithParamInterface<AltSCase> {};

TEST_P(AltSTest, AltSSendsOnlyWhenConnectedInUnprotoOrInTheMaildropCheck) {
  const AltSCase& c = GetParam();
  Put("T.TXT", "t");
  linkStatus.linkState = c.state;
  hostModeState.maildropCheck = hostModeState.dumbTerminal = c.maildropCheck;
  TypeKeys("T.TXT\r");
  MessageWatch watch;
  TransmitFileCommand();
  ASSERT_FALSE(watch.messages.empty());
  EXPECT_EQ(watch.messages.front(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    AltS, AltSTest,
    ::testing::Values(
        AltSCase{"Calling", LinkState::kCalling, false, "NOT while calling a station !"},
        AltSCase{"Standby", LinkState::kStandby, false, "Only when Connected or Unproto !"},
        AltSCase{"Listen", LinkState::kListen, false, "Only when Connected or Unproto !"},
        AltSCase{"NoStatusYet", LinkState::kNone, false, "Only when Connected or Unproto !"},
        AltSCase{"Connected", LinkState::kConnected, false,
                 "Reading the file: T.TXT   To STOP use ESC!!"},
        AltSCase{"Unproto", LinkState::kUnproto, false,
                 "Reading the file: T.TXT   To STOP use ESC!!"},
        AltSCase{"MaildropCheck", LinkState::kStandby, true,
                 "Reading the file: T.TXT   To STOP use ESC!!"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CqCase {
  const char* name;
  LinkState state;
  ModeFamily family;
  const char* message;  // the last message shown, empty for none
  const char* text;     // the data frames sent
};

void PrintTo(const CqCase& c, std::ostream* os) {
  *os << c.name;
}

class CqTest : public FileTransmissionTest, public ::testing::WithParamInterface<CqCase> {};

TEST_P(CqTest, F8SendsTheCqTextOfTheModeFamilyInUnprotoOnly) {
  const CqCase& c = GetParam();
  Put("telvara.cqa", "CQ CQ de DK5XY");
  linkStatus.linkState = c.state;
  linkStatus.modeFamily = c.family;
  MessageWatch watch;
  CqCommand();
  EXPECT_EQ(watch.messages.empty() ? "" : watch.messages.back(), std::string(c.message));
  EXPECT_EQ(wire->SentText().find("\x01 ") == std::string::npos ? "" : Text(), std::string(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cq, CqTest,
    ::testing::Values(
        CqCase{"Connected", LinkState::kConnected, 'A', "NOT while calling or while connected !",
               ""},
        CqCase{"Calling", LinkState::kCalling, 'A', "NOT while calling or while connected !", ""},
        CqCase{"Standby", LinkState::kStandby, 'A', "Switch to TRANSMIT  first !", ""},
        CqCase{"Listen", LinkState::kListen, 'A', "Switch to TRANSMIT  first !", ""},
        CqCase{"PactorWithoutItsFile", LinkState::kUnproto, 'P',
               " Error :  File TELVARA.CQP  NOT FOUND ", ""},
        CqCase{"Amtor", LinkState::kUnproto, 'A', "End of reading file: TELVARA.CQA !",
               "\x01 CQ CQ de DK5XY\x17"},
        CqCase{"NoModeFamilyYet", LinkState::kUnproto, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
