// What the operator sees of the program's state outside the panes: the status line on
// row 25, the clock and maildrop indicator on the frame's top edge, the function-key bar
// laid over the divider row, and the help screen. All are drawn from the run-time state;
// only the clock keeps what it last showed.
#pragma once

#include "base/text.h"

struct StatusState {
  PString<5> timeNow;        // the time read at the latest clock refresh
  PString<5> timeShown;      // the time last written on the top edge; empty at start
  bool keyBarShown = false;  // the key bar covers the divider row
};
extern StatusState statusState;

void DrawStatusLine();
// The date on the top edge from column 7.
void ShowDate();
void UpdateClock();
// The own call (after F2) or selcall (after F3) on the top edge from column 55.
void ShowOwnCallItem(std::string_view item);
void ShowKeyBar();
void ShowHelp();
