// The host terminal's function keys as PC keys. terminfo names the string each key
// sends (kf1, kEND5, khome ...) and ncurses gives each string a code; the table maps those
// codes to PC keys. Where the entry lacks a key that terminals of the xterm family send
// (TERM=screen under tmux has no kf49 for Alt+F1 and no kEND5 for Ctrl+End), the xterm
// string is defined with ncurses under a code of the table's own.
#pragma once

#include "platform/host/key_decoder.h"

namespace platform {

// Needs the terminal set up (newterm) with keypad mode on. Built once per terminal.
HostKeyTable BuildHostKeyTable();
// The strings of the same keys (what follows their ESC), for the decoder.
HostSequenceTable BuildHostSequenceTable();

}  // namespace platform
