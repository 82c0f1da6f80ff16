// ALT-O and ALT-A leave the terminal for a child program and come back: the command
// interpreter for as long as the operator likes, or the configured editor through it.
// The serial port stays open meanwhile and its driver goes on receiving.
#pragma once

// The command interpreter on a screen of its own; the terminal screen comes back as it
// was, in the colours in force.
void DosShell();
// The editor of editorPath, in standby only; the terminal screen is drawn anew, the
// panes empty.
void RunEditor();
