// The built program's colours in tmux under the usual terminal types: every cell names its
// own background, since the terminal's default one need not be the PC's black; a
// monochrome screen shows the host's own. (A blank erased where the terminal has
// background-colour erase keeps only its background, so only backgrounds are compared.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;
constexpr int kDefault = -1;

// Returns the background after the SGR parameters, from `now`: an ANSI colour number or
// kDefault.
int ApplySgr(const std::string& params, int now) {
  std::vector<int> codes;
  std::istringstream in(params);
  std::string code;
  while (std::getline(in, code, ';')) codes.push_back(code.empty() ? 0 : std::atoi(code.c_str()));
  if (codes.empty()) codes.push_back(0);
  for (size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    if (c == 0 || c == 49) now = kDefault;
    if (c >= 40 && c <= 47) now = c - 40;
    if (c >= 100 && c <= 107) now = c - 100 + 8;
    if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      if (c == 48) now = codes[i + 2];
      i += 2;
    }
  }
  return now;
}

// The background of every cell of capture-pane -e, row by row: the escapes change it
// from one cell to the next, across the ends of rows too.
std::vector<std::vector<int>> CellBackgrounds(const std::string& captured) {
  std::vector<std::vector<int>> rows(1);
  int now = kDefault;
  for (size_t i = 0; i < captured.size(); ++i) {
    const unsigned char c = captured[i];
    if (c == '\n') {
      rows.emplace_back();
    } else if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      const size_t end = captured.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (captured[end] == 'm') now = ApplySgr(captured.substr(i + 2, end - i - 2), now);
      i = end;
    } else if ((c & 0xC0) != 0x80) {  // one cell for each character, UTF-8 or not
      rows.back().push_back(now);
    }
  }
  return rows;
}

struct ColourCase {
  const char* name;
  std::vector<std::string> env;
  int background;  // of the screen around the banner's box
};

class BannerColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(BannerColours, TheScreenAroundTheBannerIsBlack) {
  std::vector<std::string> env = GetParam().env;
  env.push_back("TELVARA_COM1=/nonexistent/telvara-device");
  env.push_back("TELVARA_SPEAKER=none");
  TmuxSession tmux(kTelvara, env);
  ASSERT_TRUE(tmux.WaitFor(RowShows(11, "TELVARA program V 1.15")));
  const auto rows = CellBackgrounds(tmux.ScreenWithAttributes());
  ASSERT_GT(rows.size(), 11u);
  ASSERT_GE(rows[11].size(), 4u) << tmux.ScreenWithAttributes();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(rows[11][x], GetParam().background) << "column " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, BannerColours,
    ::testing::Values(ColourCase{"Screen", {"TERM=screen"}, 0},
                      ColourCase{"Linux", {"TERM=linux"}, 0},
                      ColourCase{"Screen256", {"TERM=screen-256color"}, 0},
                      ColourCase{"Xterm256", {"TERM=xterm-256color"}, 0},
                      ColourCase{"NoColour", {"TERM=screen", "NO_COLOR=1"}, kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
