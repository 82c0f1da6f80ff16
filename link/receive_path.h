// The receive path: a byte reader that normalises line ends, and the frame reader
// that dispatches the controller's frames by control byte.
#pragma once

#include <cstdint>

// Kinds of body that CollectFrameBody gathers.
inline constexpr int kAnswerBody = 1;
inline constexpr int kMessageBody = 2;

uint8_t ReadRxChar();
bool RxDataWaiting();
void DrainInput();
void ReadHostFrames();
// False when the frame was cut short: a cut frame is not acted on.
bool CollectFrameBody(int kind);
void PutReceivedChar(uint8_t ch);
// Waits for a received byte up to the frame time limit; false when none came.
bool AwaitRxChar();
// Forgets a frame head kept from a cut frame, and pauses owed.
void ResetReceivePath();
