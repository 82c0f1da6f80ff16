// ALT-F's dialog, which the scrollback viewer's ALT-F shares: it asks for the receive
// file and opens it for the capture.
#pragma once

void OpenCaptureFile();
