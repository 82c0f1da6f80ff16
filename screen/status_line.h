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
  Text ownCallItem;          // the own-call item last shown, drawn again with the frame
  Text progressItem;         // a file's progress while it is sent; empty otherwise
};
extern StatusState statusState;
void ResetStatusLine();

void DrawStatusLine();
// The date on the top edge from column 7.
void ShowDate();
void UpdateClock();
// The own call (after F2) or selcall (after F3) on the top edge from column 55; kept,
// so that a frame drawn anew shows it again.
void ShowOwnCallItem(std::string_view item);
// A file's progress on the status line from column 55, in the place of the capture,
// baud, port and program items; kept, so that the line drawn anew shows it again. An
// empty item writes nothing: the next DrawStatusLine gives those items back.
void ShowProgressItem(std::string_view item);
void ShowKeyBar();
void ShowHelp();
