// Files with MS-DOS semantics, as Turbo Pascal's run-time offers them. A file variable
// is named with Assign and then opened; every operation returns its IOResult code
// (0 success, the codes of dos_errors.h otherwise), checked by the caller at once:
//
//   TextFile cfg;                          ByteFile capture;
//   Assign(cfg, "TELVARA.CFG");            Assign(capture, fileName);
//   if (Reset(cfg) == 0) {                 if (Reset(capture) != 0) Rewrite(capture);
//     while (!Eof(cfg)) ReadLn(cfg, line); Seek(capture, FileSize(capture));
//     Close(cfg);                          if (Write(capture, byte) != 0) ...
//   }                                      Close(capture);
//
// Names are MS-DOS names: not case-sensitive, '\' or '/' between components. Opening
// an existing file takes each component as written when it exists, else the entry of
// its directory that differs only in letter case, so "TELVARA.CFG" opens telvara.cfg.
// Rewrite and Append use such an existing file too; a new file gets the name as given.
// A file without any write permission bit is read-only: opening it for writing (any
// byte file, or a text file by Rewrite or Append) gives kAccessDenied, even to root.
//
// Writes go to the system at once, unbuffered, so a full disk or a failing device shows
// as kDiskWriteError on the very write that failed (or on the Close that reports it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/dos/dos_errors.h"

namespace platform {

enum class TextFileMode { kClosed, kInput, kOutput };

// A text file: lines end with CR LF when written; on reading a line ends at LF (a CR
// before it is dropped, a lone CR is text), and Ctrl-Z or the end of the file ends the
// text. Lines are cut at 255 bytes, the rest of the line skipped. A reader that sets
// readLimit reads no further than that many bytes: past it the file has ended and
// ReadPastLimit tells it so.
struct TextFile {
  std::string name;
  int fd = -1;
  TextFileMode mode = TextFileMode::kClosed;
  std::array<char, 512> buffer{};
  size_t bufferPos = 0, bufferLen = 0;
  uint64_t readLimit = UINT64_MAX;
  uint64_t bytesRead = 0;  // since the file was opened
  std::string newPath, oldPath;  // RewriteBeside: the new file and the one it replaces
};

void Assign(TextFile& f, std::string_view name);
int Reset(TextFile& f);    // existing file, for reading
int Rewrite(TextFile& f);  // created or emptied, for writing
int Append(TextFile& f);   // existing file, for writing at its end (over a final Ctrl-Z)
// Reads the next line; past the end it gives an empty line and 0.
int ReadLn(TextFile& f, Text& line);
bool Eof(TextFile& f);  // true also when the file is not open for reading
// True when the reading has come to readLimit with the file going on beyond it.
bool ReadPastLimit(const TextFile& f);
int Write(TextFile& f, std::string_view text);
int WriteLn(TextFile& f, std::string_view text = {});
int Close(TextFile& f);

// Rewrite for a file that must never be left half-written: the lines go into a new file
// beside the named one (refused as Rewrite would refuse the name, and for a name that
// stands for a device rather than a file), and CloseReplacing
// puts it in the name's place only once all of it is on the disk. A name that is a
// symbolic link keeps pointing at its file; the file keeps its permissions.
int RewriteBeside(TextFile& f);
// Flushes the new file to the disk (MS-DOS's commit), closes it and renames it over the
// name in one step. On any failure, and by Abandon, the new file is removed and the old
// one stays as it was.
int CloseReplacing(TextFile& f);
void Abandon(TextFile& f);

// A file of single-byte records, opened for reading and writing, or for reading only
// (ResetReadOnly: a read-only file opens, and a write gives kFileNotOpenForOutput).
// Positions count bytes from 0; a read at or past the end gives kDiskReadError.
struct ByteFile {
  std::string name;
  int fd = -1;
  uint64_t pos = 0, size = 0;
  std::array<uint8_t, 512> buffer{};  // read-ahead at bufferStart
  uint64_t bufferStart = 0;
  size_t bufferLen = 0;
  bool readOnly = false;
};

void Assign(ByteFile& f, std::string_view name);
int Reset(ByteFile& f);          // existing file
int ResetReadOnly(ByteFile& f);  // existing file, for reading only
int Rewrite(ByteFile& f);        // created or emptied
int Read(ByteFile& f, uint8_t& byte);
int Write(ByteFile& f, uint8_t byte);
int Seek(ByteFile& f, uint64_t position);
// Cuts the file at the current position.
int Truncate(ByteFile& f);
// 0 for a closed file.
uint64_t FilePos(const ByteFile& f);
uint64_t FileSize(const ByteFile& f);
bool Eof(const ByteFile& f);  // true also when the file is not open
int Close(ByteFile& f);

// The absolute path of a name (FExpand), with "." and ".." taken out and each existing
// component spelt as it is on disk.
std::string FullPath(std::string_view name);
// True when the name opens as an existing file (not a directory).
bool FileExists(std::string_view name);
// Makes the host path the current directory; kPathNotFound or kAccessDenied on failure.
int ChDir(std::string_view path);
// Makes the directory (MS-DOS's MkDir; its parent must exist); 0 also when it exists.
int MkDir(std::string_view path);

}  // namespace platform
