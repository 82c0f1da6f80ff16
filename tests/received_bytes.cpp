/*
 * Prepares both sides of a byte-for-byte comparison: the expected text and the file as written.
 */
#include "received_bytes.h"

#include <fstream>
#include <sstream>

std::string AsReceived(const std::string& sent) {
  std::string text;
  for (char c : sent) {
    // "a\r\nb\n" becomes "a\r\nb": the CR brings its own LF.
    if (c == '\n') continue;
    text += c;
    if (c == '\r') text += '\n';
  }
  return text;
}

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
