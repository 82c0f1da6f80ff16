// The controller's answers to command frames: the operating status, a refusal, and
// the answer a caller waits for.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

// The answer just collected into statusFrame: only an "OP" answer carries the status;
// an answer whose third byte is an error byte (a control byte other than 00h) says that
// a command was refused, in words.
void TakeAnswer();
// The words of an error byte, a generic text for values without a meaning known here.
Text RefusalReason(uint8_t error);
// Waits up to ms for the next answer, reading every frame meanwhile as the frame reader
// does; false when none came. The answer is then in statusFrame.
bool AwaitAnswer(unsigned ms);
