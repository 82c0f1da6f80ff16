// TELVARA.CFG as the tests write it: the lines a save of the built-in settings and the
// colour defaults writes, for a test to change before it puts them in a file.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> DefaultConfigLines() {
  return {"1",
          "9600",
          "8",
          "n",
          "1",
          "1016",
          "4",
          "760",
          "3",
          "1000",
          "4",
          "744",
          "3",
          "r",
          "n",
          "1000",
          "10",
          "25",
          " 3.2768000000E+04",
          "m",
          "1000",
          "112",
          "31",
          "32",
          "79",
          "112",
          "62",
          "30",
          "116",
          "206",
          "N",
          "OFF",
          "ON",
          "",
          "",
          "***** Below this line extra commands for the PK232 *****"};
}

// The lines as one text, each ended by end.
inline std::string Joined(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + std::string(end);
  return bytes;
}

// TELVARA.CFG in folder with the built-in settings and an own call and SELCALL: a station
// must identify before it calls.
inline void PutStationConfig(const std::string& folder, const std::string& call = "DL1ABC",
                             const std::string& selcall = "DABC") {
  std::vector<std::string> lines = DefaultConfigLines();
  lines[33] = call;
  lines[34] = selcall;
  std::ofstream(folder + "/TELVARA.CFG", std::ios::binary) << Joined(lines);
}
