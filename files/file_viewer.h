// The file viewer: any text file, or the logbook with its search, shown a page or a line
// at a time, strictly forwards; Home starts again from the beginning. It is modal and
// gives the screen back exactly as it found it.
#pragma once

#include "base/text.h"
#include "platform/dos/dos_files.h"
#include "screen/keys.h"

struct ViewerState {
  platform::ByteFile viewerFile;
  Text viewerName;           // as typed, then the file's full path once it opened
  bool viewerOpen = false;   // the key loop runs with viewerFile open
  bool viewerAtEnd = false;  // the end was shown; the next PgDn or Down closes
  KeyCode viewerKey;         // the last key of the key loop
};
extern ViewerState viewer;
// Closes the file without a word and forgets the viewer.
void ResetFileViewer();

// FileViewer's modes: ALT-V asks for a name; the logbook views TELVARA.LOG with its
// search; any other value views viewerName again, without a prompt or a search.
inline constexpr int kViewAsk = 1;
inline constexpr int kViewLogbook = 2;
inline constexpr int kViewAgain = 0;

void FileViewer(int mode);
// Closes the file and gives the screen back; nothing when the viewer is not open.
void CloseViewer();
