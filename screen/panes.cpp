// The two panes as console windows. Each pane keeps its own cursor; a write moves the
// console into the pane's window at that cursor, lets console output wrap and scroll
// there, and takes the cursor back. The visible cursor always returns to the transmit
// pane, where the operator types.
#include "screen/panes.h"

#include "base/ascii.h"
#include "config/settings.h"
#include "platform/pc/console.h"
#include "screen/keys.h"
#include "screen/primitives.h"

PaneState panes;

void ResetPanes() {
  panes = PaneState{};
}

namespace {

inline constexpr int kPaneLeft = 2, kPaneRight = 79;
inline constexpr int kReceiveTop = 2, kReceiveBottom = 17;
inline constexpr int kTransmitTop = 19, kTransmitBottom = 23;
inline constexpr uint8_t kDividerRow = 18;
inline constexpr uint8_t kWrapColumn = 66;  // a space typed past it breaks the line

inline constexpr uint8_t kDividerLeft = 0xCC;
inline constexpr uint8_t kDividerLine = 0xCD;
inline constexpr uint8_t kDividerRight = 0xB9;

void ReceiveWindow() {
  platform::Window(kPaneLeft, kReceiveTop, kPaneRight, kReceiveBottom);
}
void TransmitWindow() {
  platform::Window(kPaneLeft, kTransmitTop, kPaneRight, kTransmitBottom);
}

void PlaceAt(PanePosition p) {
  PlaceCursor(p.column, p.row);
}
PanePosition CursorPosition() {
  return {CursorColumn(), CursorRow()};
}

void WriteDivider() {
  platform::Window(1, 1, 80, 25);
  PlaceCursor(1, kDividerRow);
  platform::console.textAttr = colours.borderColour;
  platform::ConsoleWrite(kDividerLeft);
  for (int i = 0; i < 78; ++i) platform::ConsoleWrite(kDividerLine);
  platform::ConsoleWrite(kDividerRight);
}

}  // namespace

void DrawTerminalScreen() {
  platform::console.textAttr = colours.borderColour;
  DrawFrame(1, 1, 80, 24);
  WriteAt(35, 1, colours.receiveColour, " Receive ");
  WriteDivider();
  WriteAt(30, kDividerRow, colours.transmitColour, " Commands & Transmit ");
  panes.receiveCursor = {kPaneLeft, kReceiveBottom};
  panes.transmitCursor = {kPaneLeft, kTransmitTop};
  PlaceAt(panes.transmitCursor);
  platform::console.textAttr = colours.receiveColour;
  ReceiveWindow();
  platform::ClrScr();
  platform::console.textAttr = colours.transmitColour;
  TransmitWindow();
  platform::ClrScr();
}

// Both tests are made: a receive colour equal to the transmit colour writes both panes.
void PaneWriteChar(uint8_t ch) {
  const uint8_t attr = platform::console.textAttr;
  if (attr == colours.receiveColour || attr == colours.delayedTextColour) {
    ReceiveWindow();
    PlaceAt(panes.receiveCursor);
    platform::ConsoleWrite(ch);
    panes.receiveCursor = CursorPosition();
  }
  if (platform::console.textAttr == colours.transmitColour) {
    ShowCursor();
    TransmitWindow();
    PlaceAt(panes.transmitCursor);
    TransmitPaneWriteChar(ch);
    panes.transmitCursor = CursorPosition();
  }
  PlaceAt(panes.transmitCursor);
}

// The line end goes onto the pending-key stack CR first, so LF comes off first: the
// main loop then sends and echoes LF and CR as if the operator had typed them. Only typed
// text written by TransmitPaneWriteText queues them: received text that reaches this
// pane (a controller's message, or a colour equal to the transmit colour) is never sent,
// and its line is broken in the pane itself.
void TransmitPaneWriteChar(uint8_t ch) {
  if (ch == ' ' && panes.transmitCursor.column > kWrapColumn) {
    platform::console.textAttr = colours.transmitColour;
    platform::ConsoleWrite(CR);
    if (panes.writingText) {
      PushPendingKey(CR);
      PushPendingKey(LF);
    } else {
      platform::ConsoleWrite(LF);
    }
  } else {
    platform::ConsoleWrite(ch);
  }
}

void TransmitPaneWriteText(std::string_view text, bool typed) {
  platform::console.textAttr = colours.transmitColour;
  panes.writingText = typed;
  for (char c : text) PaneWriteChar(uint8_t(c));
  panes.writingText = false;
}

void ReceivePaneTab() {
  ReceiveWindow();
  PlaceAt(panes.receiveCursor);
  do {
    platform::ConsoleWrite(' ');
  } while ((CursorColumn() - 1) % kTabWidth != 0);
  panes.receiveCursor = CursorPosition();
  PlaceAt(panes.transmitCursor);
}

void ClearReceivePane() {
  ReceiveWindow();
  platform::console.textAttr = colours.receiveColour;
  platform::ClrScr();
  panes.receiveCursor = {kPaneLeft, kReceiveBottom};
  PlaceAt(panes.receiveCursor);
}

void ClearTransmitPane() {
  TransmitWindow();
  platform::console.textAttr = colours.transmitColour;
  platform::ClrScr();
  panes.transmitCursor = {kPaneLeft, kTransmitTop};
  PlaceAt(panes.transmitCursor);
}
