// The line as the operator sees it while the program runs: a device that goes (an
// adapter pulled out, a hang-up) and comes back, and a controller that stops answering
// the status polls and answers again. Each change is said once in the message line.
#pragma once

// Runs before each status poll, and at the same pace in the dumb terminal, which polls
// nothing; false when there is no line to poll on.
bool WatchLine();
// A status poll has gone out.
void NotePollSent();
// A whole frame came from the controller: it is there and in host mode, whether the
// frame answers a poll or brings text (a controller busy with traffic answers late).
void NoteWholeFrame();
// A port opened again (the device back, the installation screen left): a controller
// that does not answer a status poll within a second is woken as at start.
void WakeSilentController();
// The line as at start.
void ResetLineWatch();
