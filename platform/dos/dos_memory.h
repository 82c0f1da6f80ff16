// MS-DOS memory blocks (function 48h allocate, 49h free), counted in paragraphs of 16
// bytes, from a simulated conventional-memory pool: 640 KiB less what the program itself
// occupies. The pool does not fragment (the program holds one block at a time), so the
// largest free block is all that is free.
#pragma once

#include <cstdint>

#include "platform/dos/dos_errors.h"

namespace platform {

inline constexpr uint32_t kParagraphBytes = 16;
inline constexpr uint32_t kConventionalParagraphs = 640 * 1024 / kParagraphBytes;
inline constexpr uint32_t kProgramParagraphs = 128 * 1024 / kParagraphBytes;
inline constexpr uint32_t kFreeParagraphs = kConventionalParagraphs - kProgramParagraphs;

// 0 and block set to zeroed memory of paragraphs * 16 bytes; or kNotEnoughMemory with
// largestFree set to the largest block that could be given, in paragraphs.
int DosAllocate(uint16_t paragraphs, uint8_t*& block, uint16_t& largestFree);
// 0, or kInvalidBlock for a block not obtained from DosAllocate (or freed already).
int DosFree(uint8_t* block);

// Tests: gives every block back and makes the pool freeParagraphs large.
void ResetDosMemory(uint32_t freeParagraphs = kFreeParagraphs);

}  // namespace platform
