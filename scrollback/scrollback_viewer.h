// The scrollback viewer: a modal, full-width view of the scrollback store in place of
// the receive pane, moved line by line or page by page, saved to a file with ALT-F.
#pragma once

void ScrollbackViewer();
