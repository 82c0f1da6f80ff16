// ALT-O and ALT-A against a stand-in command interpreter, a script that records its
// arguments: what the child is given, the screen it finds, the screen that comes back,
// and the one message when a child cannot be started.
#include "files/dos_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "config/settings.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "message_watch.h"
#include "platform/dos/dos_env.h"
#include "platform/pc/console.h"
#include "platform/pc/machine.h"
#include "scoped_env.h"
#include "screen/date_time.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

namespace {

// What the child found on the screen, taken as the terminal is handed over.
std::string childTopRow;
void LookAtScreenBeforeChild() {
  childTopRow = RowText(1);
}

class DosShellTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    dir = folder.path().string();
    recorder = dir + "/recorder";
    PutFile(recorder, "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done > " + dir +
                          "/args\nexit ${RECORDER_EXIT:-0}\n");
    chmod(recorder.c_str(), 0755);
    comSpec.emplace("ComSpec", recorder);
    childTopRow.clear();
    platform::SetChildHooks(LookAtScreenBeforeChild, nullptr);
    linkStatus.linkState = LinkState::kStandby;
  }
  void TearDown() override {
    platform::SetChildHooks(nullptr, nullptr);
    comSpec.reset();
    TerminalTest::TearDown();
  }
  // The arguments the recorder was started with; "none" when it did not run.
  std::string Arguments() const {
    if (!std::filesystem::exists(dir + "/args")) return "none";
    return FileBytes(dir + "/args");
  }
  void SetEditor(const std::string& path) {
    settings.editorPath = path;
    settings.editorCommand = "/c " + path;
  }

  TempFolder folder;
  std::string dir, recorder;
  std::optional<ScopedEnv> comSpec;
};

TEST_F(DosShellTest, TheShellGetsNoArgumentsAndTheScreenComesBackInTheColoursInForce) {
  colours.receiveColour = 0x1E;  // the operator's own, not the default 70h
  platform::console.textAttr = colours.receiveColour;
  PaneWriteChar('A');
  const platform::Screen before = platform::VideoCells();
  PlaceCursor(5, 19);

  DosShell();

  EXPECT_EQ(Arguments(), "");
  EXPECT_EQ(childTopRow,
            "                  DOS shell Back to the program with EXIT                       ");
  EXPECT_TRUE(platform::VideoCells() == before);
  EXPECT_EQ(Cursor(), (Place{5, 19}));
  EXPECT_EQ(colours.receiveColour, 0x1E);
  EXPECT_EQ(platform::console.textAttr, 0x1E);
  EXPECT_EQ(platform::console.windowTop, 1);
  EXPECT_EQ(platform::console.windowBottom, 24);
  PaneWriteChar('B');
  EXPECT_EQ(CellAt(3, 17).ch, 'B');
  EXPECT_EQ(CellAt(3, 17).attr, 0x1E);
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(DosShellTest, TheShellOpensInEveryLinkState) {
  linkStatus.linkState = LinkState::kConnected;
  DosShell();
  EXPECT_EQ(Arguments(), "");
}

TEST_F(DosShellTest, AShellThatEndsWithAFailedCommandIsANormalReturn) {
  ScopedEnv failing("RECORDER_EXIT", "127");
  MessageWatch watch;
  DosShell();
  EXPECT_EQ(Tones(), 0u);
  EXPECT_TRUE(watch.messages.empty());
}

TEST_F(DosShellTest, AShellThatCannotStartIsToldOnce) {
  ScopedEnv missing("ComSpec", dir + "/nowhere/sh");
  MessageWatch watch;
  const platform::Screen before = platform::VideoCells();
  DosShell();
  EXPECT_EQ(watch.messages,
            std::vector<std::string>{" Error: cannot start " + dir + "/nowhere/sh"});
  EXPECT_EQ(Tones(), 3u);
  EXPECT_TRUE(platform::VideoCells() == before);
}

struct EditorCase {
  const char* name;
  LinkState state;
  const char* path;
  const char* arguments;  // what the interpreter is given; "none" when it does not run
};

void PrintTo(const EditorCase& c, std::ostream* os) {
  *os << c.name;
}

class RunEditorTest : public DosShellTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(RunEditorTest, RunsTheEditorThroughTheInterpreterOnlyInStandby) {
  const EditorCase& c = GetParam();
  linkStatus.linkState = c.state;
  SetEditor(c.path);
  RunEditor();
  EXPECT_EQ(Arguments(), c.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, RunEditorTest,
    ::testing::Values(EditorCase{"Nano", LinkState::kStandby, "nano", "[-c][nano]"},
                      EditorCase{"NvimWithFile", LinkState::kStandby, "NVIM CQ.TXT",
                                 "[-c][NVIM CQ.TXT]"},
                      EditorCase{"NAlone", LinkState::kStandby, "N", "none"},
                      EditorCase{"Empty", LinkState::kStandby, "", "none"},
                      EditorCase{"Connected", LinkState::kConnected, "nano", "none"},
                      EditorCase{"Unproto", LinkState::kUnproto, "nano", "none"},
                      EditorCase{"NoStatusYet", LinkState::kNone, "nano", "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosShellTest, TheBuiltInDefaultsHaveNoEditor) {
  SetBuiltInDefaults();
  MessageWatch watch;
  RunEditor();
  EXPECT_EQ(Arguments(), "none");
  EXPECT_EQ(watch.messages, std::vector<std::string>{"No editor: set its path with ALT-C, item k"});
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(DosShellTest, AfterTheEditorThePanesAreEmptyAndDateTimeAndOwnCallStandInTheBorder) {
  colours.receiveColour = 0x1E;
  platform::console.textAttr = colours.receiveColour;
  for (char c : std::string("old text")) PaneWriteChar(uint8_t(c));
  ShowOwnCallItem(" DL1ABC ");
  SetEditor("vi");
  RunEditor();
  EXPECT_EQ(childTopRow, std::string(80, ' '));
  EXPECT_EQ(RowText(1, 55, 62), " DL1ABC ");
  EXPECT_EQ(CellAt(55, 1).attr, colours.borderColour);
  EXPECT_EQ(RowText(17, 2, 79), std::string(78, ' '));
  // Machine time runs on while the child does: the texts are those of its end.
  EXPECT_EQ(RowText(1, 7, 18), " " + DateText().str() + " ");
  EXPECT_EQ(RowText(1, 22, 28), " " + TimeText().str() + " ");
  EXPECT_EQ(CellAt(7, 1).attr, colours.borderColour);
  EXPECT_EQ(CellAt(35, 1).ch, ' ');  // " Receive " title
  EXPECT_EQ(RowText(1, 36, 42), "Receive");
  EXPECT_EQ(colours.receiveColour, 0x1E);
  EXPECT_EQ(CellAt(2, 17).attr, 0x1E);
}

TEST_F(DosShellTest, AnEditorThatCannotStartIsToldOnce) {
  ScopedEnv shell("ComSpec", "/bin/sh");
  SetEditor(dir + "/no-such-editor");
  MessageWatch watch;
  RunEditor();
  EXPECT_EQ(watch.messages,
            std::vector<std::string>{" Error: cannot start " + dir + "/no-such-editor"});
  EXPECT_EQ(Tones(), 3u);
  EXPECT_EQ(RowText(1, 36, 42), "Receive");
}

}  // namespace
