// The status line is a run of fixed-width items written from column 1 to 80, each at the
// cursor the one before left, cell by cell so that the last item may end on column 80 of
// row 25 without scrolling. Before the first decoded status the link and ARQ items are
// blanks of their width, so the items after them keep their columns.
#include "screen/status_line.h"

#include <array>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "files/capture_file.h"
#include "link/link_state.h"
#include "link/operating_modes.h"
#include "link/receive_path.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "platform/pc/video.h"
#include "screen/date_time.h"
#include "screen/message_window.h"
#include "screen/panes.h"
#include "screen/primitives.h"

StatusState statusState;

void ResetStatusLine() {
  statusState = StatusState{};
}

namespace {

using platform::console;

inline constexpr uint8_t kStatusRow = 25;
inline constexpr uint8_t kTopRow = 1;
inline constexpr uint8_t kDateColumn = 7;
inline constexpr uint8_t kClockColumn = 22;
inline constexpr uint8_t kMaildropColumn = 65;
inline constexpr uint8_t kKeyBarRow = 18;
inline constexpr uint8_t kKeyBarSlot = 5;
inline constexpr uint8_t kHelpSlot = 1;
inline constexpr unsigned kHelpCloseMs = 100;
inline constexpr std::size_t kPartnerWidth = 8;
inline constexpr std::size_t kPartnerCallShown = 7;
inline constexpr std::size_t kBaudDigits = 5;
inline constexpr char kVerticalBar = '\xB3';  // code page 437
inline constexpr char kFrameEdge = '\xCD';    // the frame's double horizontal line
inline constexpr std::size_t kMaildropWidth = 13;
inline constexpr uint8_t kOwnCallColumn = 55;
inline constexpr uint8_t kTopEdgeLast = 79;  // the corner follows
inline constexpr uint8_t kProgressColumn = 55;
inline constexpr std::size_t kProgressWidth = platform::kColumns - kProgressColumn + 1;

void Item(uint8_t attr, std::string_view text) {
  console.textAttr = attr;
  WriteInPlace(text);
}

void ConsoleItem(uint8_t attr, std::string_view text) {
  console.textAttr = attr;
  platform::ConsoleWrite(text);
}

std::string_view ModeItem() {
  switch (linkStatus.modeFamily) {
    case 'A':
      return " AMTOR  ";
    case 'P':
      return " PACTOR ";
    default:
      return "        ";
  }
}

std::string_view LinkItem() {
  switch (linkStatus.linkState) {
    case LinkState::kStandby:
      return "   STB   ";
    case LinkState::kListen:
      return "  LISTEN ";
    case LinkState::kUnproto:
      return linkStatus.modeFamily == 'A' ? "   FEC   " : "  UNPRO  ";
    case LinkState::kCalling:
      return " CALLING ";
    case LinkState::kConnected:
      return " CONNECT ";
    default:
      return "         ";
  }
}

void PartnerItem() {
  const LinkState state = linkStatus.linkState;
  if (state != LinkState::kCalling && state != LinkState::kConnected) {
    Item(colours.status2Colour, "        ");
    return;
  }
  const Text shown = ' ' + Text(linkStatus.partnerCall.view().substr(0, kPartnerCallShown));
  Item(colours.status2Colour, shown);
  for (std::size_t i = shown.size(); i < kPartnerWidth; ++i) platform::ConsoleWrite(' ');
}

void DirectionItem() {
  const LinkState state = linkStatus.linkState;
  if (linkStatus.sending) {
    Item(colours.errorColour, " TRANS ");
  } else {
    Item(colours.status2Colour,
         state == LinkState::kListen || state == LinkState::kConnected ? " RECV. " : "       ");
  }
}

Text BaudItem() {
  Text baud = NumberText(settings.baudRate);
  while (baud.size() < kBaudDigits) baud = ' ' + baud;
  return baud + "Bd";
}

// Cut or filled with blanks to the row's end.
void ProgressItem() {
  std::string item(statusState.progressItem.view().substr(0, kProgressWidth));
  item.resize(kProgressWidth, ' ');
  PlaceCursor(kProgressColumn, kStatusRow);
  Item(colours.status2Colour, item);
}

void WriteStatusItems() {
  Item(colours.status1Colour, " F1=Help ");
  Item(colours.status2Colour, ModeItem());
  Item(linkStatus.linkState == LinkState::kConnected ? colours.delayedTextColour
                                                     : colours.status1Colour,
       LinkItem());
  PartnerItem();
  Item(colours.status1Colour,
       linkStatus.statusText.empty() ? std::string_view("      ") : linkStatus.statusText.view());
  DirectionItem();
  ConsoleItem(colours.status1Colour, operating.wordOut ? " WO On " : " WO Off");
  if (!statusState.progressItem.empty()) {
    ProgressItem();
    return;
  }
  if (capture.captureOpen) {
    ConsoleItem(colours.status2Colour, "   Receive file OPEN   ");
    return;
  }
  Item(colours.status2Colour, BaudItem());
  Item(colours.status2Colour, kVerticalBar + ("COM" + NumberText(settings.comPort)));
  Item(colours.status2Colour, kVerticalBar + Text("TELVARA 1.15 "));
}

struct HelpLine {
  uint8_t column, row;
  std::string_view text;
  uint8_t ColourSet::*colour;
};

// The lines shown in every state.
inline constexpr std::array kFixedHelpLines{
    HelpLine{6, 5, "F8  - Calling CQ", &ColourSet::dialogColour},
    HelpLine{38, 5, "F9  - Toggle Personal Mailbox", &ColourSet::dialogColour},
    HelpLine{6, 6, "F10 - Toggle Dumb Terminal", &ColourSet::dialogColour},
    HelpLine{6, 8, "ALT-F1 - Toggle Help line", &ColourSet::dialogColour},
    HelpLine{38, 9, "ALT-F5 - CALL a station from List", &ColourSet::dialogColour},
    HelpLine{6, 10, "ALT-F9 - Toggle maildrop ", &ColourSet::dialogColour},
    HelpLine{6, 12, "ALT-A  - Editor", &ColourSet::dialogColour},
    HelpLine{38, 12, "ALT-B  - View scrollback BUFFER", &ColourSet::dialogColour},
    HelpLine{6, 13, "ALT-C  - CONFIGURATION", &ColourSet::dialogColour},
    HelpLine{38, 14, "ALT-K  - Call of QSO partner", &ColourSet::dialogColour},
    HelpLine{38, 15, "ALT-O  - Goto-OVERLAY-Shell", &ColourSet::dialogColour},
    HelpLine{6, 16, "ALT-P  - PRINT a file", &ColourSet::dialogColour},
    HelpLine{38, 16, "ALT-R  - clear RECEIVE screen", &ColourSet::dialogColour},
    HelpLine{6, 17, "ALT-S  - transmit (SEND) a file", &ColourSet::dialogColour},
    HelpLine{38, 17, "ALT-T  - clear TRANSMIT screen", &ColourSet::dialogColour},
    HelpLine{6, 18, "ALT-V  - VIEW a file", &ColourSet::dialogColour},
    HelpLine{38, 18, "ALT-W  - Toggle WORDOUT", &ColourSet::dialogColour},
    HelpLine{6, 19, "ALT-Y  - Clear Scrollback buf.", &ColourSet::dialogColour},
    HelpLine{38, 19, "ALT-X  - End of program", &ColourSet::dialogColour},
    HelpLine{6, 21, "  END or DEL -  Change Direction  ", &ColourSet::errorColour},
    HelpLine{6, 23, "  CTRL-END - Send  Yourcall de mycall ", &ColourSet::errorColour},
    HelpLine{55, 24, "  Press any key  ", &ColourSet::blinkColour},
};

// F2 and F3 stop a call or a link of their own mode family, else put it in standby.
struct LinkKeyHelp {
  uint8_t column;
  ModeFamily family;
  std::string_view stopCalling, disconnect, standby;
};
inline constexpr LinkKeyHelp kF2Help{6, 'P', "F2  - STOP Calling", "F2  - DISCONNECT",
                                     "F2  - Pactor STB"};
inline constexpr LinkKeyHelp kF3Help{38, 'A', "F3  - STOP Calling", "F3  - DISCONNECT",
                                     "F3  - Amtor STB"};

void WriteLinkKeyHelp(const LinkKeyHelp& key) {
  const LinkState state = linkStatus.linkState;
  const bool ours = linkStatus.modeFamily == key.family;
  if (ours && state == LinkState::kCalling) {
    WriteAt(key.column, 2, colours.errorColour, key.stopCalling);
  } else if (ours && state == LinkState::kConnected) {
    WriteAt(key.column, 2, colours.errorColour, key.disconnect);
  } else {
    WriteAt(key.column, 2, colours.dialogColour, key.standby);
  }
}

void WriteStateHelp() {
  const LinkState state = linkStatus.linkState;
  WriteLinkKeyHelp(kF2Help);
  WriteLinkKeyHelp(kF3Help);
  WriteAt(38, 3, colours.dialogColour,
          state == LinkState::kCalling || state == LinkState::kConnected ? "F5"
                                                                         : "F5  - CALL a station");
  WriteAt(6, 4, colours.dialogColour, "F6  - LISTEN ON");
  if (state == LinkState::kListen) WriteAt(6, 4, colours.errorColour, "F6  - LISTEN OFF");
  if (state == LinkState::kUnproto) {
    WriteAt(38, 4, colours.errorColour, "F7  - Unproto, FEC OFF");
  } else {
    WriteAt(38, 4, colours.dialogColour, "F7  - Unproto(100 Bd),FEC ON");
  }
  if (capture.captureOpen) {
    WriteAt(38, 13, colours.errorColour, "ALT-F  - Close receive FILE");
  } else {
    WriteAt(38, 13, colours.dialogColour, "ALT-F  - Write received data in FILE");
  }
  const bool diskLog = settings.diskLog == "ON";
  if (diskLog) WriteAt(6, 14, colours.dialogColour, "ALT-I  - Extra INFO disklog");
  WriteAt(6, 15, colours.dialogColour,
          diskLog ? "ALT-L  - disk LOGBOOK" : "ALT-L  - vek's LOGBOOK");
}

// Written only where the top edge does not show it already: the main loop runs this on
// every pass, in the dumb terminal once a received byte, and each write would have the
// renderer compare the whole screen.
void ShowMaildropItem() {
  const bool on = linkStatus.maildropOn;
  const uint8_t attribute = on ? colours.errorColour : colours.borderColour;
  const std::string item =
      on ? std::string(" MailDrop on ") : std::string(kMaildropWidth, kFrameEdge);
  if (!ScreenShows(kMaildropColumn, kTopRow, attribute, item)) {
    WriteAt(kMaildropColumn, kTopRow, attribute, item);
  }
}

}  // namespace

void DrawStatusLine() {
  const uint8_t column = CursorColumn(), row = CursorRow();
  platform::Window(1, screen.screenTop, platform::kColumns, screen.screenRows);
  HideCursor();
  console.textAttr = colours.status1Colour;
  PlaceCursor(1, kStatusRow);
  if (hostModeState.maildropCheck) {
    console.textAttr = colours.errorColour;
    ShowMessage(" Maildrop Check   Back to terminal with F9 ", 'n');
    PlaceCursor(column, row);
    return;
  }
  if (hostModeState.dumbTerminal) {
    console.textAttr = colours.errorColour;
    ShowMessage(" Dumb   Terminal   Back with F10 ", 'n');
    PlaceCursor(column, row);
    console.textAttr = colours.status1Colour;
    return;
  }
  WriteStatusItems();
  PlaceCursor(column, row);
  ShowCursor();
}

void ShowDate() {
  WriteAt(kDateColumn, kTopRow, colours.borderColour, ' ' + DateText() + ' ');
}

// The date goes with the time, so that a program running over midnight shows the new day.
void UpdateClock() {
  HideCursor();
  const Text time = TimeText();
  statusState.timeNow = time;
  if (!RxDataWaiting() && statusState.timeNow != statusState.timeShown) {
    ShowDate();
    WriteAt(kClockColumn, kTopRow, colours.borderColour, ' ' + time + ' ');
    statusState.timeShown = statusState.timeNow;
    PlaceCursor(panes.transmitCursor.column, panes.transmitCursor.row);
  }
  ShowMaildropItem();
  ShowCursor();
  PlaceCursor(panes.transmitCursor.column, panes.transmitCursor.row);
}

// Redrawn alone, once a second while a file goes: the whole line would cost the message
// window's hold in the dumb terminal, where the line shows no items.
void ShowProgressItem(std::string_view item) {
  statusState.progressItem = Text(item);
  if (item.empty() || hostModeState.maildropCheck || hostModeState.dumbTerminal) return;
  const uint8_t column = CursorColumn(), row = CursorRow();
  HideCursor();
  ProgressItem();
  PlaceCursor(column, row);
  ShowCursor();
}

// The edge is drawn again under the item first, so that a shorter item leaves nothing
// of a longer one; the maildrop item over part of it comes back with the next clock
// refresh. A long call stops short of the corner instead of wrapping into the pane.
void ShowOwnCallItem(std::string_view item) {
  statusState.ownCallItem = Text(item);
  HideCursor();
  const std::size_t width = kTopEdgeLast - kOwnCallColumn + 1;
  WriteAt(kOwnCallColumn, kTopRow, colours.borderColour, std::string(width, kFrameEdge));
  WriteAt(kOwnCallColumn, kTopRow, colours.borderColour, item.substr(0, width));
  ShowCursor();
}

// The bar's last label reaches column 79; written inside a pane's window it would wrap
// there and, in the receive pane, scroll it. It is therefore written in the full screen.
void ShowKeyBar() {
  if (hostModeState.dumbTerminal) return;
  const uint8_t column = CursorColumn(), row = CursorRow();
  HideCursor();
  SaveRect(kKeyBarSlot, 2, kKeyBarRow, 79, kKeyBarRow);
  statusState.keyBarShown = true;
  ShowCursor();
  platform::Window(1, 1, platform::kColumns, screen.screenRows);
  WriteAt(2, kKeyBarRow, colours.status2Colour,
          "F2        F3       F5      F6        F7       F8    F9      F10");
  const uint8_t label = colours.borderColour;
  WriteAt(4, kKeyBarRow, label, " Pactor ");
  WriteAt(14, kKeyBarRow, label, " Amtor ");
  WriteAt(23, kKeyBarRow, label, " Call ");
  WriteAt(31, kKeyBarRow, label, " Listen ");
  if (linkStatus.modeFamily == 'P') WriteAt(41, kKeyBarRow, label, " Unpro ");
  if (linkStatus.modeFamily == 'A') WriteAt(41, kKeyBarRow, label, "  Fec  ");
  WriteAt(50, kKeyBarRow, label, " CQ ");
  WriteAt(56, kKeyBarRow, label, "  MDC ");
  WriteAt(65, kKeyBarRow, label, "   Dumb Term.  ");
  PlaceCursor(column, row);
}

void ShowHelp() {
  const uint8_t column = CursorColumn(), row = CursorRow();
  console.textAttr = colours.dialogColour;
  SaveRect(kHelpSlot, 5, 1, 75, 25);
  DrawFrame(5, 1, 75, 25);
  ShowCursor();
  WriteStateHelp();
  for (const HelpLine& line : kFixedHelpLines) {
    WriteAt(line.column, line.row, colours.*line.colour, line.text);
  }
  platform::ReadKey();
  while (platform::KeyPressed()) platform::ReadKey();
  console.textAttr = colours.transmitColour;
  RestoreRect(kHelpSlot, 5, 1, 75, 25);
  platform::Delay(kHelpCloseMs);
  PlaceCursor(column, row);
}
