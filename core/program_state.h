// The program as a whole: its floors joined to the hooks of the floors below them.
// Start-up and the tests' fixture call the same, so that the tests run the program as
// it is assembled.
#pragma once

// The scrollback store and the capture file take received text, the logbook follows
// the status polls, the floors below end the program through its orderly end, and a
// silent controller's key opens the installation screen.
void JoinFloors();
