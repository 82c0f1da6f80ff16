// The result codes of the MS-DOS services as the program sees them: DosError and
// IOResult values. 0 is success everywhere.
#pragma once

namespace platform {

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidBlock = 9;      // memory block address
inline constexpr int kBadFormat = 11;        // a program that cannot be run
inline constexpr int kDiskReadError = 100;   // also a read past the end of a file
inline constexpr int kDiskWriteError = 101;  // also a full disk
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;
inline constexpr int kInvalidNumericFormat = 106;
inline constexpr int kDeviceWriteFault = 160;  // the printer

}  // namespace platform
