// The one-line fields: what the prompt shows, which answers are taken, what is stored,
// and that a refused answer asks again while an empty one ends the field.
#include "config/input_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "base/scan_codes.h"
#include "fake_machine.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"

namespace {

inline constexpr uint8_t kHiddenStartLine = 0x20;

class InputFieldsTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    inputFields = InputFieldState{};
  }
  static bool CursorHidden() { return platform::BiosGetCursor().startLine == kHiddenStartLine; }
  // True when every typed key was taken, false when some were left over.
  static bool AllKeysTaken() { return !platform::KeyPressed(); }
  // Whether row 22 shows the text from column 4 on, where every field here asks.
  static ::testing::AssertionResult Shows(std::string_view expected) {
    const std::string shown = RowText(22, 4, 3 + int(expected.size()));
    if (shown == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row 22 shows \"" << shown << '"';
  }
};

// Each answer is followed by Enter and then a spare Enter: a refused answer asks again
// and the spare Enter ends the field, so it is left over only after an accepted answer.
struct NumericCase {
  const char* answer;
  uint16_t minimum, maximum;
  bool accepted;
  uint16_t stored;  // when accepted
};

void PrintTo(const NumericCase& c, std::ostream* os) {
  *os << '"' << c.answer << '"';
}

void TypeAnswerAndSpareEnter(const char* answer) {
  TypeKeys(answer);
  TypeKeys("\r\r");
}

class AskIntegerCases : public InputFieldsTest,
                        public ::testing::WithParamInterface<NumericCase> {};

TEST_P(AskIntegerCases, StoresOnlyAWholeNumberInRangeOfAtMostFourCharacters) {
  const NumericCase& c = GetParam();
  uint16_t field = 777;
  TypeAnswerAndSpareEnter(c.answer);
  AskInteger(4, 22, field, "Baseadress COM1 ", c.minimum, c.maximum);
  EXPECT_EQ(field, c.accepted ? c.stored : 777);
  EXPECT_EQ(AllKeysTaken(), !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskIntegerCases,
    ::testing::Values(
        NumericCase{"$3F8", 0, 65528, true, 1016}, NumericCase{"3F8", 0, 65528, false, 0},
        NumericCase{"65535", 0, 65528, false, 0}, NumericCase{"9999", 0, 65528, true, 9999},
        NumericCase{"$FFF", 0, 65528, true, 4095}, NumericCase{"  12", 0, 65528, true, 12},
        NumericCase{"+12", 0, 65528, true, 12}, NumericCase{"12 ", 0, 65528, false, 0},
        NumericCase{"$", 0, 65528, false, 0}, NumericCase{"1.5", 0, 65528, false, 0},
        NumericCase{"-8", 0, 65528, false, 0}, NumericCase{"-0", 0, 15, true, 0},
        NumericCase{"16", 0, 15, false, 0}, NumericCase{"$F", 0, 15, true, 15},
        NumericCase{"$10", 0, 15, false, 0}));

class AskNumberCases : public InputFieldsTest, public ::testing::WithParamInterface<NumericCase> {};

TEST_P(AskNumberCases, StoresTheWholePartOfANumberInRangeOfAtMostFiveCharacters) {
  const NumericCase& c = GetParam();
  uint16_t field = 7777;
  TypeAnswerAndSpareEnter(c.answer);
  AskNumber(4, 22, field, "Frequency ", c.minimum, c.maximum);
  EXPECT_EQ(field, c.accepted ? c.stored : 7777);
  EXPECT_EQ(AllKeysTaken(), !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskNumberCases,
    ::testing::Values(
        NumericCase{"4095", 4096, 65535, false, 0}, NumericCase{"4096", 4096, 65535, true, 4096},
        NumericCase{"65535", 4096, 65535, true, 65535},
        NumericCase{"100000", 4096, 65535, false, 0}, NumericCase{"065535", 4096, 65535, false, 0},
        NumericCase{"5000.7", 0, 4000, false, 0}, NumericCase{"500.7", 0, 4000, true, 500},
        NumericCase{"4000.", 0, 4000, true, 4000}, NumericCase{"4.1E3", 0, 65535, true, 4100},
        NumericCase{".29E2", 0, 65535, true, 29},  // exact, not 28.999...
        NumericCase{"29E-1", 0, 65535, true, 2}, NumericCase{"7E4", 0, 65535, false, 0},
        NumericCase{"1E999", 0, 65535, false, 0}, NumericCase{"1E-99", 0, 65535, true, 0},
        NumericCase{"-0.5", 0, 65535, false, 0}, NumericCase{"-0", 0, 65535, true, 0},
        NumericCase{" 12", 0, 65535, true, 12}, NumericCase{"1,5", 0, 65535, false, 0},
        NumericCase{"inf", 0, 65535, false, 0}, NumericCase{"nan", 0, 65535, false, 0},
        NumericCase{"$10", 0, 65535, false, 0}, NumericCase{"0X1P3", 0, 65535, false, 0},
        NumericCase{"1E", 0, 65535, false, 0}, NumericCase{".", 0, 65535, false, 0}));

class AskSmallNumberCases : public InputFieldsTest,
                            public ::testing::WithParamInterface<NumericCase> {};

TEST_P(AskSmallNumberCases, ComparesTheExactValueBeforeTheByteIsStored) {
  const NumericCase& c = GetParam();
  uint8_t field = 6;
  TypeAnswerAndSpareEnter(c.answer);
  AskSmallNumber(4, 22, field, "Wordlength (5-8)", uint8_t(c.minimum), uint8_t(c.maximum));
  EXPECT_EQ(field, c.accepted ? c.stored : 6);
  EXPECT_EQ(AllKeysTaken(), !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskSmallNumberCases,
    ::testing::Values(NumericCase{"9", 5, 8, false, 0}, NumericCase{"8", 5, 8, true, 8},
                      NumericCase{"7.9", 5, 8, true, 7}, NumericCase{"8.5", 5, 8, false, 0},
                      NumericCase{"4.9", 5, 8, false, 0}, NumericCase{".5E1", 5, 8, true, 5},
                      NumericCase{"255", 0, 255, true, 255}, NumericCase{"256", 0, 255, false, 0},
                      NumericCase{"300", 0, 255, false, 0}, NumericCase{"1E3", 0, 255, false, 0}));

TEST_F(InputFieldsTest, NumberFieldShowsItsValueAndAsksAgainInThePlaceOfTheRefusedAnswer) {
  uint16_t field = 1000;
  TypeKeys("9\r12\r");
  AskNumber(4, 22, field, "Frequency ", 10, 4000);
  EXPECT_EQ(field, 12);
  EXPECT_TRUE(Shows("Frequency  <1000>?12 "));
  EXPECT_EQ(inputFields.inputLine, "12");
  EXPECT_TRUE(CursorHidden());
}

TEST_F(InputFieldsTest, IntegerFieldHidesTheCurrentValue) {
  uint16_t field = 0x3F8;
  TypeKeys("\r");
  AskInteger(4, 22, field, "Baseadress COM1 ", 0, 65528);
  EXPECT_TRUE(Shows("Baseadress COM1  >? "));
  EXPECT_EQ(field, 0x3F8);
}

TEST_F(InputFieldsTest, EmptyAnswerOrEscKeepsTheFieldAndLeavesInputLineEmpty) {
  uint8_t field = 6;
  TypeKeys("\r");
  AskSmallNumber(4, 22, field, "Wordlength (5-8)", 5, 8);
  EXPECT_EQ(field, 6);
  EXPECT_TRUE(inputFields.inputLine.empty());
  TypeKeys("7\x1b");
  AskSmallNumber(4, 22, field, "Wordlength (5-8)", 5, 8);
  EXPECT_EQ(field, 6);
  EXPECT_TRUE(inputFields.inputLine.empty());
  EXPECT_TRUE(AllKeysTaken());
}

TEST_F(InputFieldsTest, TextFieldGivesTheAnswerInUpperCaseOrTheCurrentText) {
  TypeKeys("\r");
  AskText(4, 22, "Logbook on disk ON or OFF", "ON");
  EXPECT_EQ(inputFields.inputLine, "ON");
  EXPECT_TRUE(Shows("Logbook on disk ON or OFF <ON>?"));
  EXPECT_TRUE(CursorHidden());
  TypeKeys("off\r");
  AskText(4, 22, "Logbook on disk ON or OFF", "ON");
  EXPECT_EQ(inputFields.inputLine, "OFF");
  TypeKeys("\x1b");
  AskText(4, 22, "Your Call ", "");
  EXPECT_TRUE(inputFields.inputLine.empty());
}

struct ChoiceCase {
  int caseMask;
  const char* allowed;
  const char* keys;  // the keys up to and including the one accepted
  char stored;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.allowed << " / " << c.keys;
}

class AskChoiceCases : public InputFieldsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(AskChoiceCases, AsksUntilTheMaskedKeyIsAllowed) {
  const ChoiceCase& c = GetParam();
  char field = '?';
  TypeKeys(c.keys);
  AskChoice(4, 22, field, c.caseMask, "Choice", c.allowed);
  EXPECT_EQ(field, c.stored);
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_EQ(inputFields.inputLine, std::string(1, std::string(c.keys).back()));
}

INSTANTIATE_TEST_SUITE_P(Keys, AskChoiceCases,
                         ::testing::Values(ChoiceCase{32, "eon", "E", 'e'},
                                           ChoiceCase{32, "eon", "X\x1b\rE", 'e'},
                                           ChoiceCase{-223, "RB", "r", 'R'},
                                           ChoiceCase{-223, "RB", "xB", 'B'},
                                           ChoiceCase{0, "yn", "YNn", 'n'}));

TEST_F(InputFieldsTest, ChoiceShowsTheCurrentCharacterAndTakesNoScanCodeForAKey) {
  char field = 'n';
  TypeExtendedKey(key::kF7);  // F7: its scan code is the letter A, which the mask makes 'a'
  TypeKeys("o");
  AskChoice(4, 22, field, 32, "Parity (\"e\"ven,\"o\"dd,\"n\"one)", "eona");
  EXPECT_EQ(field, 'o');
  EXPECT_TRUE(Shows("Parity (\"e\"ven,\"o\"dd,\"n\"one) <n>?"));
  EXPECT_TRUE(CursorHidden());
}

TEST(HexText, GivesUpperCaseDigitsWithoutLeadingZerosButAtLeastTwo) {
  const struct {
    uint16_t value;
    const char* text;
  } cases[] = {{0, "00"},    {7, "07"},     {15, "0F"},     {112, "70"},    {255, "FF"},
               {256, "100"}, {1016, "3F8"}, {4096, "1000"}, {0x2E8, "2E8"}, {65535, "FFFF"}};
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value), c.text) << c.value;
}

}  // namespace
