// MS-DOS names on a case-sensitive file system: the host path a name stands for, and
// the IOResult code of a failed open.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The host path of a name: '\' becomes '/', and each component that does not exist as
// written is replaced by the entry of its directory that matches it but for letter case
// (the first such entry in byte order when there are several).
std::string HostPath(std::string_view name);

// True when a and b differ at most in the case of ASCII letters, as MS-DOS compares.
bool SameButCase(std::string_view a, std::string_view b);

// The current directory's host path (MS-DOS's GetDir); empty when it cannot be read.
std::string CurrentDirectory();

// The IOResult code of an open of path that failed with errno err.
int OpenFailureCode(int err, const std::string& path);

}  // namespace platform
