// Everything sent to the controller goes through these senders, paced by charDelay
// and lineDelay instead of waiting for the controller.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

void SendChar(uint8_t ch);
// thenWaitMs: a wait the caller makes right after the string, joined to its last pause.
void SendString(std::string_view s, unsigned thenWaitMs = 0);

// A data frame of typed text, sent while the text is still being taken: the head with a
// charDelay after it, each byte (escaped) with its two pauses, the end. A typed
// character alone is the frame of one byte, 01h 20h ch 17h.
void SendDataHead();
void SendDataByte(uint8_t ch);
void SendDataEnd();
// The most text a data frame carries, typed or read from a file.
inline constexpr int kDataFrameText = 79;

// A command frame: SOH 'O' mnemonic argument ETB, the body escaped for the controller.
Text CommandFrame(std::string_view mnemonicAndArgument);
// A data frame: SOH space body ETB, escaped likewise.
Text DataFrame(std::string_view body);
