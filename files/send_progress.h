// How far a file has got on its way to the controller: the bytes sent of the file's
// size, and the time left at the pace at which the controller has lately taken them.
#pragma once

#include <cstdint>

#include "base/text.h"

// A new count for a file of total bytes, begun at machine time nowMs.
void StartSendProgress(uint64_t total, uint64_t nowMs);
// Bytes of the file handed to the controller so far.
void NoteBytesSent(uint64_t sent);
// Bytes of the file the controller had taken at nowMs: acknowledged, or sent to a
// controller that does not acknowledge.
void NoteBytesTaken(uint64_t taken, uint64_t nowMs);
// " TX sent/total time-left" at nowMs; the time left is "-:--" until a pace is known.
Text SendProgressText(uint64_t nowMs);
