// The drawing half of the terminal (terminal.h): video memory to ncurses cells, the
// cursor, and the notice shown while the terminal is too small.
#pragma once

#include "platform/host/cell_style.h"
#include "platform/pc/machine.h"

namespace platform {

// Once ncurses is set up: chooses the colours (none under NO_COLOR or on a terminal
// without them), makes the colour pairs and the glyph of every byte, and starts drawing.
HostColours StartRenderer();
// Draws nothing until resumed: the terminal is closed or lent to a child program.
void StopRenderer();
void ResumeRenderer();
// The event source that draws a frame held back by the renderer's pace when its time
// comes; due only while something waits to be drawn.
EventSource& DeferredRender();
// The program took a key: what it changes is drawn at once, whatever streams.
void KeyTaken();
// Forgets what the terminal shows and draws it all again, now.
void RedrawTerminal();

}  // namespace platform
