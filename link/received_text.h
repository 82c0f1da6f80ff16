// Received text on its way past the pane: the frame reader's and the dumb terminal's
// bytes go on to the floors above that keep them (the scrollback store, the capture
// file), which join at start-up.
#pragma once

#include <cstdint>

void JoinReceivedText(void (*sink)(uint8_t));
// Hands a byte the receive pane has taken to every sink, in the order they joined.
void PassOnReceivedChar(uint8_t ch);
