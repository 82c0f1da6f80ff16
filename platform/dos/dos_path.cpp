// Path resolution walks the name one component at a time, so that directories as well
// as the file itself are found whatever their letter case: the program upper-cases every
// name the operator types, and Linux names are mostly lower case. The program's names
// are code page 437; on the disk they are written in the locale's characters (UTF-8 as
// a rule), as the operator's other programs show them.
#include "platform/dos/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <optional>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/host/cp437.h"

namespace platform {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> EntryButCase(const std::string& dir, std::string_view name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    const std::string_view entry = e->d_name;
    if (SameButCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
  }
  closedir(d);
  return best;
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A character the locale cannot write stays the byte it was.
std::string LocaleName(std::string_view dosName) {
  std::string name;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (char c : dosName) {
    if (uint8_t(c) >= 0x80) {
      const size_t n = std::wcrtomb(bytes, wchar_t(Cp437ToUnicode(uint8_t(c))), &state);
      if (n != size_t(-1)) {
        name.append(bytes, n);
        continue;
      }
      state = {};
    }
    name += c;
  }
  return name;
}

// A byte that is no character of the locale, or one of a character code page 437
// lacks, stays as it is.
std::string DosName(std::string_view localeName) {
  std::string name;
  std::mbstate_t state{};
  while (!localeName.empty()) {
    char c = localeName[0];
    size_t taken = 1;
    if (uint8_t(c) >= 0x80) {
      wchar_t wc = 0;
      const size_t n = std::mbrtowc(&wc, localeName.data(), localeName.size(), &state);
      const std::optional<uint8_t> glyph =
          n <= localeName.size() ? UnicodeToCp437(char32_t(wc)) : std::nullopt;
      if (glyph) {
        c = char(*glyph);
        taken = n;
      } else {
        state = {};
      }
    }
    name += c;
    localeName.remove_prefix(taken);
  }
  return name;
}

}  // namespace

bool SameButCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

std::string HostPath(std::string_view name) {
  std::string path = LocaleName(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string result = path.starts_with('/') ? "/" : "";
  bool resolving = true;  // once a component is missing, the rest cannot exist
  for (std::string_view part : Components(path)) {
    std::string candidate = Join(result, part);
    if (resolving && part != "." && part != ".." && !Exists(candidate)) {
      if (std::optional<std::string> entry = EntryButCase(result, part)) {
        candidate = Join(result, *entry);
      } else {
        resolving = false;
      }
    }
    result = candidate;
  }
  if (path.ends_with('/') && !result.ends_with('/')) result += '/';
  return result;
}

int OpenFailureCode(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      const size_t slash = path.rfind('/');
      const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
      struct stat st;
      return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ...
      return kAccessDenied;
  }
}

std::string CurrentDirectory() {
  std::vector<char> cwd(4096);
  return getcwd(cwd.data(), cwd.size()) ? std::string(cwd.data()) : std::string();
}

std::string FullPath(std::string_view name) {
  std::string path = HostPath(name);
  if (!path.starts_with('/')) {
    if (const std::string cwd = CurrentDirectory(); !cwd.empty()) path = cwd + "/" + path;
  }
  std::vector<std::string_view> parts;
  for (std::string_view part : Components(path)) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
  }
  std::string full;
  for (std::string_view part : parts) full += "/" + std::string(part);
  return full.empty() ? "/" : DosName(full);
}

int ChDir(std::string_view path) {
  if (chdir(std::string(path).c_str()) == 0) return 0;
  const int code = OpenFailureCode(errno, std::string(path));
  return code == kFileNotFound ? kPathNotFound : code;
}

int MkDir(std::string_view path) {
  if (mkdir(std::string(path).c_str(), 0777) == 0 || errno == EEXIST) return 0;
  const int code = OpenFailureCode(errno, std::string(path));
  return code == kFileNotFound ? kPathNotFound : code;
}

bool FileExists(std::string_view name) {
  struct stat st;
  return stat(HostPath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
