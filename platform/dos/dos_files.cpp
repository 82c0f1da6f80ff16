// Text and byte files over POSIX descriptors. Reading goes through a small read-ahead
// buffer; writing never buffers, so every failure belongs to the call that made it.
// Byte files keep their own position and size and use pread/pwrite, which makes the
// read-ahead trivially coherent with writes.
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/host/signals.h"
#include "platform/host/sys_call.h"

namespace platform {
namespace {

inline constexpr char kCtrlZ = 26;
inline constexpr off_t kCtrlZSearch = 128;    // the last record of a DOS text file
inline constexpr mode_t kNewFileMode = 0666;  // less the umask

// Which kinds of file open. Reading takes regular files only: a FIFO would wait for a
// writer and a device such as /dev/zero never ends. Writing also takes a character
// device that is not a terminal (/dev/null, /dev/full): received bytes must never reach
// a terminal as they came. Directories are never files to open.
int KindRefusal(const struct stat& st, bool reading) {
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (S_ISREG(st.st_mode) || (!reading && S_ISCHR(st.st_mode))) return 0;
  return kFileNotFound;
}

// The read-only attribute: a regular file that nobody may write.
int OpenRefusal(const std::string& path, bool reading, bool forWriting) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;  // the open reports what is missing
  if (int refusal = KindRefusal(st, reading)) return refusal;
  return forWriting && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0 ? kAccessDenied : 0;
}

// Opens the host path of name; the result code, with fd set on success. The open never
// waits (O_NONBLOCK) and the kind is checked again on the descriptor, for a name that
// changed in between.
int OpenHost(std::string_view name, int flags, bool forWriting, int& fd) {
  const std::string path = HostPath(name);
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  if (int refusal = OpenRefusal(path, reading, forWriting)) return refusal;
  fd = RetryOnInterrupt(
      [&] { return open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, kNewFileMode); });
  if (fd < 0) return OpenFailureCode(errno, path);
  struct stat st;
  int refusal = fstat(fd, &st) == 0 ? KindRefusal(st, reading) : kAccessDenied;
  if (refusal == 0 && isatty(fd)) refusal = kAccessDenied;
  if (refusal != 0) {
    close(fd);
    fd = -1;
  }
  return refusal;
}

// The path a replacing write goes to: through a symbolic link to its file.
std::string ReplacedPath(std::string_view name) {
  const std::string path = HostPath(name);
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The permissions of the file replaced, or those a new file would get.
mode_t ReplacementMode(const std::string& oldPath) {
  struct stat st;
  if (stat(oldPath.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

// The directory entry of a rename reaches the disk too; a directory that cannot be
// opened or synced (some file systems) leaves the rename as the system keeps it.
void SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return write(fd, data, size); });
    if (n <= 0) return kDiskWriteError;
    data += n;
    size -= size_t(n);
  }
  return 0;
}

int CloseDescriptor(int& fd, bool written) {
  const int result = close(fd);
  fd = -1;
  return result != 0 && written ? kDiskWriteError : 0;
}

// --- text files ---

int OpenText(TextFile& f, int flags, TextFileMode mode) {
  if (f.mode != TextFileMode::kClosed) Close(f);
  f.bufferPos = f.bufferLen = 0;
  const int result = OpenHost(f.name, flags, mode == TextFileMode::kOutput, f.fd);
  if (result == 0) f.mode = mode;
  return result;
}

int FillText(TextFile& f) {
  if (f.bufferPos < f.bufferLen) return 0;
  CheckSignals();  // a loop reading a long file ends with the program
  const ssize_t n = RetryOnInterrupt([&] { return read(f.fd, f.buffer.data(), f.buffer.size()); });
  if (n < 0) return kDiskReadError;
  f.bufferPos = 0;
  f.bufferLen = size_t(n);
  return 0;
}

bool TextEnded(const TextFile& f) {
  return f.bufferPos >= f.bufferLen || f.buffer[f.bufferPos] == kCtrlZ;
}

int TextOutputState(const TextFile& f) {
  if (f.mode == TextFileMode::kClosed) return kFileNotOpen;
  return f.mode == TextFileMode::kOutput ? 0 : kFileNotOpenForOutput;
}

// Append writes over the Ctrl-Z that ends a DOS text file, as MS-DOS editors expect.
int CutAtCtrlZ(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0) return kDiskReadError;
  const off_t start = size > kCtrlZSearch ? size - kCtrlZSearch : 0;
  std::vector<char> tail(size_t(size - start));
  const ssize_t n = pread(fd, tail.data(), tail.size(), start);
  if (n < 0) return kDiskReadError;
  for (ssize_t i = 0; i < n; ++i) {
    if (tail[size_t(i)] != kCtrlZ) continue;
    if (ftruncate(fd, start + i) != 0) return kDiskWriteError;
    break;
  }
  return lseek(fd, 0, SEEK_END) < 0 ? kDiskReadError : 0;
}

// --- byte files ---

int OpenBytes(ByteFile& f, int flags) {
  if (f.fd >= 0) Close(f);
  f.pos = f.size = f.bufferStart = 0;
  f.bufferLen = 0;
  f.readOnly = (flags & O_ACCMODE) == O_RDONLY;
  if (int result = OpenHost(f.name, flags, !f.readOnly, f.fd)) return result;
  struct stat st;
  if (fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode)) f.size = uint64_t(st.st_size);
  return 0;
}

bool Buffered(const ByteFile& f, uint64_t position) {
  return position >= f.bufferStart && position < f.bufferStart + f.bufferLen;
}

}  // namespace

void Assign(TextFile& f, std::string_view name) {
  f.name = std::string(name);
}

int Reset(TextFile& f) {
  return OpenText(f, O_RDONLY, TextFileMode::kInput);
}

int Rewrite(TextFile& f) {
  return OpenText(f, O_WRONLY | O_CREAT | O_TRUNC, TextFileMode::kOutput);
}

int Append(TextFile& f) {
  int result = OpenText(f, O_RDWR, TextFileMode::kOutput);
  if (result == 0 && (result = CutAtCtrlZ(f.fd)) != 0) Close(f);
  return result;
}

int ReadLn(TextFile& f, Text& line) {
  line.clear();
  if (f.mode != TextFileMode::kInput) {
    return f.mode == TextFileMode::kClosed ? kFileNotOpen : kFileNotOpenForInput;
  }
  for (;;) {
    if (int result = FillText(f)) return result;
    if (TextEnded(f)) return 0;
    const char c = f.buffer[f.bufferPos++];
    if (c == '\n') return 0;
    if (c == '\r') {
      if (int result = FillText(f)) return result;
      if (f.bufferPos < f.bufferLen && f.buffer[f.bufferPos] == '\n') {
        ++f.bufferPos;
        return 0;
      }
    }
    line += c;  // cuts at 255
  }
}

bool Eof(TextFile& f) {
  if (f.mode != TextFileMode::kInput) return true;
  return FillText(f) != 0 || TextEnded(f);
}

int Write(TextFile& f, std::string_view text) {
  if (int state = TextOutputState(f)) return state;
  return WriteAll(f.fd, text.data(), text.size());
}

int WriteLn(TextFile& f, std::string_view text) {
  if (int state = TextOutputState(f)) return state;
  std::string line(text);
  line += "\r\n";
  return WriteAll(f.fd, line.data(), line.size());
}

int Close(TextFile& f) {
  if (f.mode == TextFileMode::kClosed) return kFileNotOpen;
  const bool written = f.mode == TextFileMode::kOutput;
  f.mode = TextFileMode::kClosed;
  return CloseDescriptor(f.fd, written);
}

int RewriteBeside(TextFile& f) {
  if (f.mode != TextFileMode::kClosed) Close(f);
  f.bufferPos = f.bufferLen = 0;
  f.oldPath = ReplacedPath(f.name);
  // Only a file is replaced: renamed over a device (a link to /dev/null, a serial port),
  // the new file would take the device's place for every program that uses it.
  if (int refusal = OpenRefusal(f.oldPath, true, true)) return refusal;
  std::string path = f.oldPath + ".XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return OpenFailureCode(errno, path);
  fchmod(fd, ReplacementMode(f.oldPath));
  f.fd = fd;
  f.newPath = path;
  f.mode = TextFileMode::kOutput;
  return 0;
}

int CloseReplacing(TextFile& f) {
  if (f.newPath.empty()) return Close(f);
  int result = fsync(f.fd) == 0 ? 0 : kDiskWriteError;
  if (int closed = Close(f); result == 0) result = closed;
  if (result == 0 && rename(f.newPath.c_str(), f.oldPath.c_str()) != 0) {
    result = OpenFailureCode(errno, f.oldPath);
  }
  if (result == 0) {
    SyncDirectoryOf(f.oldPath);
    f.newPath.clear();
  } else {
    Abandon(f);
  }
  return result;
}

void Abandon(TextFile& f) {
  if (f.mode != TextFileMode::kClosed) Close(f);
  if (!f.newPath.empty()) unlink(f.newPath.c_str());
  f.newPath.clear();
}

void Assign(ByteFile& f, std::string_view name) {
  f.name = std::string(name);
}

int Reset(ByteFile& f) {
  return OpenBytes(f, O_RDWR);
}

int ResetReadOnly(ByteFile& f) {
  return OpenBytes(f, O_RDONLY);
}

int Rewrite(ByteFile& f) {
  return OpenBytes(f, O_RDWR | O_CREAT | O_TRUNC);
}

int Read(ByteFile& f, uint8_t& byte) {
  if (f.fd < 0) return kFileNotOpen;
  if (f.pos >= f.size) return kDiskReadError;
  if (!Buffered(f, f.pos)) {
    CheckSignals();
    const ssize_t n = RetryOnInterrupt(
        [&] { return pread(f.fd, f.buffer.data(), f.buffer.size(), off_t(f.pos)); });
    if (n <= 0) return kDiskReadError;
    f.bufferStart = f.pos;
    f.bufferLen = size_t(n);
  }
  byte = f.buffer[f.pos - f.bufferStart];
  ++f.pos;
  return 0;
}

int Write(ByteFile& f, uint8_t byte) {
  if (f.fd < 0) return kFileNotOpen;
  if (f.readOnly) return kFileNotOpenForOutput;
  const ssize_t n = RetryOnInterrupt([&] { return pwrite(f.fd, &byte, 1, off_t(f.pos)); });
  if (n != 1) return kDiskWriteError;
  if (Buffered(f, f.pos)) f.buffer[f.pos - f.bufferStart] = byte;
  ++f.pos;
  if (f.pos > f.size) f.size = f.pos;
  return 0;
}

int Seek(ByteFile& f, uint64_t position) {
  if (f.fd < 0) return kFileNotOpen;
  f.pos = position;
  return 0;
}

int Truncate(ByteFile& f) {
  if (f.fd < 0) return kFileNotOpen;
  if (f.readOnly) return kFileNotOpenForOutput;
  if (RetryOnInterrupt([&] { return ftruncate(f.fd, off_t(f.pos)); }) != 0) {
    return kDiskWriteError;
  }
  f.size = f.pos;
  if (f.bufferStart + f.bufferLen > f.pos)
    f.bufferLen = f.pos > f.bufferStart ? f.pos - f.bufferStart : 0;
  return 0;
}

uint64_t FilePos(const ByteFile& f) {
  return f.fd < 0 ? 0 : f.pos;
}

uint64_t FileSize(const ByteFile& f) {
  return f.fd < 0 ? 0 : f.size;
}

bool Eof(const ByteFile& f) {
  return f.fd < 0 || f.pos >= f.size;
}

int Close(ByteFile& f) {
  if (f.fd < 0) return kFileNotOpen;
  return CloseDescriptor(f.fd, true);
}

}  // namespace platform
