// The terminal screen: one frame split into the receive pane (rows 2-17) and the
// transmit pane (rows 19-23). The text attribute in force chooses the pane.
#pragma once

#include <cstdint>
#include <string_view>

struct PanePosition {
  uint8_t column, row;
};

struct PaneState {
  PanePosition receiveCursor{2, 17};
  PanePosition transmitCursor{2, 19};
  bool writingText = false;  // typed text is being written: its line ends are keys
};
extern PaneState panes;
void ResetPanes();

void DrawTerminalScreen();
void PaneWriteChar(uint8_t ch);
void TransmitPaneWriteChar(uint8_t ch);
// typed: the text goes to the controller as keys, so a line the word wrap breaks goes on
// with its line end as typed keys; received text (a controller's message) never does.
void TransmitPaneWriteText(std::string_view text, bool typed = true);
void ReceivePaneTab();
void ClearReceivePane();
void ClearTransmitPane();
