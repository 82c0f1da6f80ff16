// What the end-to-end tests compare: the stand-in's text as the receive path makes it,
// and a file's bytes.
#pragma once

#include <string>

// Each CR followed by an LF, the controller's own LFs dropped.
std::string AsReceived(const std::string& sent);
// The whole file, empty when it cannot be read.
std::string FileContents(const std::string& path);
