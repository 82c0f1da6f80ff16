// An ADI reader of the tests' own, written from ADIF's syntax alone: a header of text
// not starting with "<" up to <EOH>, then records of fields <NAME:LENGTH>DATA, each
// ended by <EOR>; data of ASCII 32 to 126. Every breach of the syntax fails the test.
#pragma once

#include <map>
#include <string>
#include <vector>

struct AdifFile {
  std::string header;
  std::vector<std::map<std::string, std::string>> records;
};

AdifFile ParseAdif(const std::string& text);
