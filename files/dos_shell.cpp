// Both children run under the command interpreter named by "ComSpec". One that cannot
// be started (no interpreter, or an editor the interpreter cannot find or run) is told
// in one message on the child's screen before the terminal screen comes back.
#include "files/dos_shell.h"

#include <string_view>

#include "config/settings.h"
#include "link/link_state.h"
#include "platform/dos/dos_env.h"
#include "platform/pc/console.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/primitives.h"
#include "screen/status_line.h"

namespace {

inline constexpr uint8_t kShellSlot = 1;
inline constexpr uint8_t kChildAttr = 0x07;  // light grey on black, as the child expects
inline constexpr std::string_view kShellLine =
    "                  DOS shell Back to the program with EXIT                       ";
inline constexpr std::string_view kComSpec = "ComSpec";
inline constexpr std::string_view kNoEditor = "N";
// A POSIX shell's exit codes for a command it could not find, or found and could not run.
inline constexpr int kCommandNotFound = 127;
inline constexpr int kCommandNotRunnable = 126;

// Runs the command interpreter with the argument text and waits for its end. With
// command set, the interpreter's own report of a command it could not start counts
// as a failure to start that command, named by it.
void RunCommandInterpreter(std::string_view argumentText, std::string_view command = {}) {
  const std::string interpreter = platform::GetEnv(kComSpec);
  const platform::ExecResult result = platform::Exec(interpreter, argumentText);
  std::string_view failed;
  if (result.dosError != 0) {
    failed = interpreter;
  } else if (!command.empty() &&
             (result.exitCode == kCommandNotFound || result.exitCode == kCommandNotRunnable)) {
    failed = command;
  }
  if (!failed.empty()) ShowMessage(" Error: cannot start " + Text(failed), 'y');
}

bool NoEditor() {
  return settings.editorPath.empty() || settings.editorPath == kNoEditor;
}

}  // namespace

void DosShell() {
  const uint8_t column = CursorColumn(), row = CursorRow();
  SaveRect(kShellSlot, 1, 1, 80, screen.screenRows);
  platform::TextMode(screen.startupVideoMode);
  platform::ClrScr();
  WriteAt(1, 1, colours.dialogColour, kShellLine);
  platform::console.textAttr = kChildAttr;
  RunCommandInterpreter("");
  ApplyTextMode();
  platform::console.textAttr = colours.receiveColour;
  RestoreRect(kShellSlot, 1, 1, 80, screen.screenRows);
  platform::Window(1, screen.screenTop, 80, screen.screenRows - 1);
  PlaceCursor(column, row);
}

void RunEditor() {
  if (linkStatus.linkState != LinkState::kStandby) return;
  if (NoEditor()) {
    ShowMessage("No editor: set its path with ALT-C, item k", 'n');
    return;
  }
  const uint8_t column = CursorColumn(), row = CursorRow();
  platform::TextMode(screen.startupVideoMode);
  platform::ClrScr();
  platform::console.textAttr = kChildAttr;
  RunCommandInterpreter(settings.editorCommand, settings.editorPath);
  platform::console.textAttr = colours.receiveColour;
  PlaceCursor(column, row);
  ApplyTextMode();
  DrawTerminalScreen();
  ShowOwnCallItem(statusState.ownCallItem);
  ShowDate();
  WriteAt(22, 1, colours.borderColour, " " + TimeText() + " ");
}
