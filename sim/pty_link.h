// The sim's end of the serial line: a pseudo-terminal whose slave side the program opens
// as its serial device. The sim holds one slave descriptor itself, so the line stays up
// and keeps its raw settings while the program closes its side and opens it again.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace pk232sim {

struct PtyLink {
  int master = -1;
  int slave = -1;
  std::string slavePath;
  std::string linkPath;  // the symlink to slavePath, when one was made
};

bool OpenPtyLink(PtyLink& link, std::string& error);
// Replaces an older symlink at path; refuses to replace anything else.
bool MakeSymlink(PtyLink& link, const std::string& path, std::string& error);
void ClosePtyLink(PtyLink& link);
// Both retry on EINTR and give -1 with errno EAGAIN when nothing waits or nothing fits.
ssize_t ReadMaster(const PtyLink& link, char* buffer, size_t size);
ssize_t WriteMaster(const PtyLink& link, std::string_view bytes);

}  // namespace pk232sim
