#include "adif_reader.h"

#include <gtest/gtest.h>

#include <regex>

AdifFile ParseAdif(const std::string& text) {
  AdifFile file;
  const size_t eoh = text.find("<EOH>");
  if (eoh == std::string::npos || text.front() == '<') {
    ADD_FAILURE() << "no ADIF header: " << text;
    return file;
  }
  file.header = text.substr(0, eoh);
  std::map<std::string, std::string> record;
  const std::regex tag(R"(<([A-Za-z_]+)(?::(\d+))?(?::[A-Za-z])?>)");
  size_t pos = eoh + 5;
  std::smatch m;
  while (std::regex_search(text.cbegin() + long(pos), text.cend(), m, tag)) {
    const std::string between = text.substr(pos, size_t(m.position(0)));
    EXPECT_EQ(between.find_first_not_of(" \r\n"), std::string::npos) << between;
    pos += size_t(m.position(0) + m.length(0));
    const std::string name = m[1];
    if (name == "EOR") {
      file.records.push_back(record);
      record.clear();
      continue;
    }
    EXPECT_TRUE(m[2].matched) << name;
    const std::string data = text.substr(pos, size_t(std::stoul(m[2])));
    pos += data.size();
    for (char c : data) EXPECT_TRUE(c >= 32 && c <= 126) << name;
    EXPECT_EQ(record.count(name), 0u) << name;
    record[name] = data;
  }
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(text.find_first_not_of(" \r\n", pos), std::string::npos);
  return file;
}
