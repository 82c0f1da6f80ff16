// The host terminal as the PC's screen and keyboard, through ncursesw. Video memory is
// shown cell by cell: the renderer keeps the frame it showed last and hands ncurses only
// the cells that changed, each as a code page 437 glyph with the attribute's colours, so
// no byte of the program's text ever reaches the terminal as it came. It renders at most
// every 10 ms and always before the machine blocks. Keys read from stdin pass through the
// key decoder into the BIOS keyboard buffer. A terminal smaller than 80 x 25 is asked
// once at start to grow (xterm's window operation, which terminals that do not allow it
// ignore) and shows a notice that says how until it does; a larger one shows the
// screen in its middle.
//
// Environment: NO_COLOR (not empty) makes the adapter monochrome, as does a terminal
// without colours; TELVARA_ESCDELAY (ms, default 50) is the time within which ncurses
// expects the bytes of one key's sequence; TELVARA_METADELAY (ms, default 500) is the
// window in which Esc followed by a key stands for Alt with the key, and the longest
// wait for the next byte of a sequence that came slower; TELVARA_META8=1 takes a
// character with the eighth bit set as Alt with the letter (xterm's eightBitInput).
#pragma once

#include <string>

namespace platform {

// Takes over the terminal: sets the adapter (monochrome or colour), registers the
// renderer to run before the machine waits, the keyboard input and the restore on every
// way out. False when stdin or stdout is not a terminal or it cannot be set up; then
// nothing has changed.
bool OpenTerminal();
// Why OpenTerminal failed, for standard error ("TERM is not set", ...).
std::string TerminalFailure();
// Where the screen's top left cell stands on the host terminal, 0-based: the screen
// centred on a larger terminal.
struct ScreenOrigin {
  int row, column;
  bool operator==(const ScreenOrigin&) const = default;
};
ScreenOrigin ScreenOriginOnTerminal();
// Gives the terminal back as it was found. Idempotent.
void CloseTerminal();
// Shows what changed in video memory and the cursor; unless force, not within 10 ms of
// the last time.
void RenderTerminal(bool force);
// Hands the terminal to a child program (shell mode, no key reading) and takes it back,
// redrawn in full.
void SuspendTerminal();
void ResumeTerminal();

}  // namespace platform
