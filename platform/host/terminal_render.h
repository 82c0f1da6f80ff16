// The drawing half of the terminal (terminal.h): video memory to ncurses cells, the
// cursor, and the notice shown while the terminal is too small.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/cell_style.h"

namespace platform {

// Once ncurses is set up: chooses the colours (none under NO_COLOR or on a terminal
// without them), makes the colour pairs and the glyph of every byte, and starts drawing.
HostColours StartRenderer();
// Draws nothing until resumed: the terminal is closed or lent to a child program.
void StopRenderer();
void ResumeRenderer();
// When a render asked for within 10 ms of the last one is to be made up for; none
// while nothing waits to be drawn.
std::optional<uint64_t> DeferredRenderDueMs();
// Forgets what the terminal shows and draws it all again, now.
void RedrawTerminal();

}  // namespace platform
