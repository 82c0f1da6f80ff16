// Everything sent to the controller goes through these senders, paced by charDelay
// and lineDelay instead of waiting for the controller.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text.h"

inline constexpr uint8_t SOH = 0x01;
inline constexpr uint8_t EOT = 0x04;  // in a data frame: end the link
inline constexpr uint8_t ETB = 0x17;
inline constexpr uint8_t DLE = 0x10;
inline constexpr uint8_t CR = 0x0D;
inline constexpr uint8_t LF = 0x0A;
inline constexpr uint8_t BS = 0x08;
inline constexpr uint8_t BEL = 0x07;
inline constexpr uint8_t TAB = 0x09;
inline constexpr uint8_t ESC = 0x1B;
inline constexpr uint8_t SUB = 0x1A;  // Ctrl-Z
inline constexpr uint8_t DEL = 0x7F;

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
