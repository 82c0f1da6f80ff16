// The first start in a new station folder: the call asked for, the SELCALL offered from
// it, both saved in TELVARA.CFG.
#include "config/first_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fake_machine.h"
#include "scripted_operator.h"

namespace {

TEST(SelcallFromTest, TheFirstLetterAndTheLastThreeLetters) {
  const struct {
    const char* call;
    const char* selcall;
  } cases[] = {
      {"W1XYZ", "WXYZ"}, {"KA1XYZ", "KXYZ"}, {"AB1XY", "ABXY"},       {"W1XY", "WWXY"},
      {"AB1X", "AABX"},  {"dl1abc", "DABC"}, {"OE/DL1ABC/P", "DABC"}, {"K1A", "KKKA"},
      {"123", ""},       {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SelcallFrom(c.call), c.selcall) << c.call;
}

class FirstStartTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    folder.emplace();
  }
  void TearDown() override {
    folder.reset();
    TerminalTest::TearDown();
  }
  static std::vector<std::string> CfgLines() {
    std::istringstream in(FileBytes("TELVARA.CFG"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::optional<TempFolder> folder;
};

TEST_F(FirstStartTest, TheCallAndTheOfferedOrChangedSelcallAreSaved) {
  const struct {
    const char* selcallTyped;
    const char* selcall;
  } cases[] = {{"\r", "DABC"}, {"dlab\r", "DLAB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selcall);
    std::filesystem::remove("TELVARA.CFG");
    settings.myCall = "";
    settings.mySelcall = "";
    ScriptedOperator op({"dl1abc\r", c.selcallTyped});
    AskOwnCall();
    ASSERT_EQ(op.StepsTaken(), 2u);
    EXPECT_EQ(op.SeenText(0, 11, 8, 47), "No TELVARA.CFG yet: your station, please");
    EXPECT_EQ(op.SeenText(0, 12, 8, 20), "Your Call  <>");
    EXPECT_EQ(op.SeenText(1, 13, 8, 27), "Your Selcall  <DABC>");
    EXPECT_EQ(settings.myCall, "DL1ABC");
    EXPECT_EQ(settings.mySelcall, c.selcall);
    const std::vector<std::string> lines = CfgLines();
    ASSERT_GE(lines.size(), 36u);
    EXPECT_EQ(lines[33], "DL1ABC\r");
    EXPECT_EQ(lines[34], std::string(c.selcall) + "\r");
    EXPECT_NE(RowText(25).find("The configuration of the programm is saved in TELVARA.CFG!"),
              std::string::npos);
  }
}

TEST_F(FirstStartTest, NoCallTypedWritesNothing) {
  ScriptedOperator op({"\x1b"});
  AskOwnCall();
  EXPECT_EQ(op.StepsTaken(), 1u);
  EXPECT_TRUE(settings.myCall.empty());
  EXPECT_FALSE(std::filesystem::exists("TELVARA.CFG"));
}

}  // namespace
