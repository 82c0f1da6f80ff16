// The key decoder as a state machine: host characters and function-key codes at given
// machine times in, PC keys out, as the program reads them from the keyboard.
#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// Host codes of the function keys in these tests, as a terminfo table would give them.
enum HostCode {
  kF1 = 1001,
  kF5 = 1005,
  kF9 = 1009,
  kF10 = 1010,
  kEnd,
  kHome,
  kDel,
  kPgDn,
  kBackspace,
  kEnter,
  kUnbound
};

HostKeyTable TestTable() {
  HostKeyTable table;
  for (int i = 0; i < 10; ++i) table[kF1 + i] = ExtendedKey(uint8_t(key::kF1 + i));
  table[kEnd] = ExtendedKey(key::kEnd);
  table[kHome] = ExtendedKey(key::kHome);
  table[kDel] = ExtendedKey(key::kDel);
  table[kPgDn] = ExtendedKey(key::kPgDn);
  table[kBackspace] = OrdinaryKey(key::kBackspace);
  table[kEnter] = OrdinaryKey(key::kReturn);
  return table;
}

struct Input {
  enum Kind { kChar, kCode, kTime } kind;
  uint64_t atMs;
  int value = 0;
};
Input Ch(uint64_t atMs, char32_t c) {
  return {Input::kChar, atMs, int(c)};
}
Input Code(uint64_t atMs, int code) {
  return {Input::kCode, atMs, code};
}
Input Time(uint64_t atMs) {
  return {Input::kTime, atMs};
}
// The bytes of a string, all at one time, as ncurses hands on a sequence it did not know.
std::vector<Input> Bytes(uint64_t atMs, const std::string& bytes) {
  std::vector<Input> inputs;
  for (char b : bytes) inputs.push_back(Ch(atMs, char32_t(uint8_t(b))));
  return inputs;
}

// The strings of a few keys, as the table built from terminfo has them.
HostSequenceTable TestSequences() {
  return {{"OP", ExtendedKey(key::kF1)},  {"[15~", ExtendedKey(key::kF1 + 4)},
          {"[[A", ExtendedKey(key::kF1)}, {"[1;3P", ExtendedKey(key::kAltF1)},
          {"Ok", OrdinaryKey('+')},       {"Om", OrdinaryKey('-')},
          {"Oj", OrdinaryKey('*')},       {"Oo", OrdinaryKey('/')},
          {"Op", OrdinaryKey('0')},       {"Oy", OrdinaryKey('9')}};
}

std::vector<PcKey> Decode(const std::vector<Input>& inputs, bool eightBitMeta = false) {
  KeyDecoder decoder(TestTable(), TestSequences(), KeySettings{500, eightBitMeta});
  std::vector<PcKey> out;
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::kChar:
        decoder.Char(char32_t(in.value), in.atMs, out);
        break;
      case Input::kCode:
        decoder.Code(in.value, in.atMs, out);
        break;
      case Input::kTime:
        decoder.Tick(in.atMs, out);
        break;
    }
  }
  return out;
}

std::string Describe(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& k : keys) {
    text += k.ch ? "'" + std::to_string(k.ch) + "' " : "0," + std::to_string(k.scan) + " ";
  }
  return text;
}

std::vector<Input> Join(std::vector<Input> a, const std::vector<Input>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* name;
  std::vector<Input> inputs;
  std::vector<PcKey> keys;
};

void ExpectCases(const std::vector<Case>& cases, bool eightBitMeta = false) {
  for (const Case& c : cases) {
    const std::vector<PcKey> got = Decode(c.inputs, eightBitMeta);
    EXPECT_EQ(got, c.keys) << c.name << ": got " << Describe(got) << ", want " << Describe(c.keys);
  }
}

constexpr PcKey kEsc = OrdinaryKey(key::kEsc);
constexpr PcKey Alt(uint8_t scan) {
  return ExtendedKey(scan);
}

TEST(KeyDecoderTest, OrdinaryKeys) {
  ExpectCases({
      {"letter", {Ch(0, 'a')}, {OrdinaryKey('a')}},
      {"DEL is Backspace", {Ch(0, 0x7F)}, {OrdinaryKey(0x08)}},
      {"Ctrl+H is Backspace", {Ch(0, 0x08)}, {OrdinaryKey(0x08)}},
      {"terminfo Backspace", {Code(0, kBackspace)}, {OrdinaryKey(0x08)}},
      {"CR is Return", {Ch(0, '\r')}, {OrdinaryKey(0x0D)}},
      {"LF is Return", {Ch(0, '\n')}, {OrdinaryKey(0x0D)}},
      {"keypad Enter", {Code(0, kEnter)}, {OrdinaryKey(0x0D)}},
      {"Tab", {Ch(0, '\t')}, {OrdinaryKey(0x09)}},
      {"Ctrl+C is the byte", {Ch(0, 0x03)}, {OrdinaryKey(0x03)}},
      {"Ctrl+@ is extended 3", {Ch(0, 0)}, {ExtendedKey(key::kNul)}},
      {"code page 437 letter", {Ch(0, U'ü')}, {OrdinaryKey(0x81)}},
      // ø has no glyph in code page 437: it is dropped, not taken as Alt+X.
      {"accented letters are letters, not Alt keys",
       {Ch(0, U'ø'), Ch(0, U'ä'), Ch(0, U'ö'), Ch(0, U'é')},
       {OrdinaryKey(0x84), OrdinaryKey(0x94), OrdinaryKey(0x82)}},
      {"code page 437 symbol", {Ch(0, U'£')}, {OrdinaryKey(0x9C)}},
      {"line drawing pasted", {Ch(0, U'│')}, {OrdinaryKey(0xB3)}},
      {"outside the code page", {Ch(0, U'€'), Ch(0, 'x')}, {OrdinaryKey('x')}},
  });
}

TEST(KeyDecoderTest, FunctionAndEditingKeys) {
  ExpectCases({
      {"F1", {Code(0, kF1)}, {ExtendedKey(key::kF1)}},
      {"F10", {Code(0, kF10)}, {ExtendedKey(key::kF10)}},
      {"End", {Code(0, kEnd)}, {ExtendedKey(key::kEnd)}},
      {"Del", {Code(0, kDel)}, {ExtendedKey(key::kDel)}},
      {"a code the table lacks", {Code(0, kUnbound), Ch(0, 'x')}, {OrdinaryKey('x')}},
  });
}

TEST(KeyDecoderTest, AltLetters) {
  ExpectCases({
      {"ESC prefix from the terminal", {Ch(0, 0x1B), Ch(0, 'x')}, {Alt(45)}},
      {"ESC prefix, capital", {Ch(0, 0x1B), Ch(0, 'F')}, {Alt(33)}},
      {"Esc then a letter by hand", {Ch(0, 0x1B), Ch(300, 'b')}, {Alt(48)}},
      {"Esc then O by hand is Alt+O", {Ch(0, 0x1B), Ch(300, 'O'), Time(800)}, {Alt(24)}},
      {"Esc then a digit", {Ch(0, 0x1B), Ch(0, '1')}, {Alt(120)}},
      {"Esc then 0", {Ch(0, 0x1B), Ch(0, '0')}, {Alt(129)}},
      {"Alt+Shift+O is ESC O alone", {Ch(0, 0x1B), Ch(0, 'O'), Time(500)}, {Alt(24)}},
      {"ESC O alone, then typing",
       {Ch(0, 0x1B), Ch(0, 'O'), Ch(500, 'a')},
       {Alt(24), OrdinaryKey('a')}},
      {"ESC [ alone is dropped", {Ch(0, 0x1B), Ch(0, '['), Time(500)}, {}},
  });
}

// With TELVARA_META8=1, for an xterm that sends Alt as the eighth bit.
TEST(KeyDecoderTest, EightBitMetaWhenAskedFor) {
  ExpectCases(
      {
          {"eight-bit meta a", {Ch(0, U'á')}, {Alt(30)}},
          {"eight-bit meta X", {Ch(0, U'Ø')}, {Alt(45)}},
          {"eight-bit meta q", {Ch(0, U'ñ')}, {Alt(16)}},
          {"beyond the letters", {Ch(0, U'ü')}, {OrdinaryKey(0x81)}},
      },
      true);
}

// Over a slow link the bytes of one key come far apart: the decoder waits for the final
// byte, gives the key, and never types a part of the sequence.
TEST(KeyDecoderTest, SequencesWhoseBytesComeSlowly) {
  ExpectCases({
      {"F1", {Ch(0, 0x1B), Ch(80, 'O'), Ch(160, 'P')}, {ExtendedKey(key::kF1)}},
      {"F5",
       {Ch(0, 0x1B), Ch(60, '['), Ch(120, '1'), Ch(400, '5'), Ch(850, '~')},
       {ExtendedKey(key::kF5)}},
      {"Alt+F1",
       Join(Bytes(0, "\x1b[1;"), {Ch(300, '3'), Ch(700, 'P')}),
       {ExtendedKey(key::kAltF1)}},
      {"Linux console F1",
       {Ch(0, 0x1B), Ch(100, '['), Ch(200, '['), Ch(300, 'A')},
       {ExtendedKey(key::kF1)}},
      {"never completed",
       {Ch(0, 0x1B), Ch(100, '['), Ch(200, '1'), Time(700), Ch(800, 'x')},
       {OrdinaryKey('x')}},
      {"unknown when complete", {Ch(0, 0x1B), Ch(100, '['), Ch(300, '9'), Ch(600, 'q')}, {}},
      {"endless parameters",
       Join(Join(Bytes(0, "\x1b["), Bytes(1, std::string(5000, '1'))), Bytes(2, "~a")),
       {OrdinaryKey('a')}},
  });
}

// The application keypad's operators and digits type their characters.
TEST(KeyDecoderTest, KeypadInApplicationMode) {
  ExpectCases({
      {"+ - * /",
       Bytes(0, "\x1bOk\x1bOm\x1bOj\x1bOo"),
       {OrdinaryKey('+'), OrdinaryKey('-'), OrdinaryKey('*'), OrdinaryKey('/')}},
      {"0 and 9", Bytes(0, "\x1bOp\x1bOy"), {OrdinaryKey('0'), OrdinaryKey('9')}},
  });
}

TEST(KeyDecoderTest, EscFollowedByAnExtendedKey) {
  ExpectCases({
      {"Esc F1 is Alt+F1", {Ch(0, 0x1B), Code(200, kF1)}, {Alt(104)}},
      {"Esc F5 is Alt+F5", {Ch(0, 0x1B), Code(200, kF5)}, {Alt(108)}},
      {"Esc F9 is Alt+F9", {Ch(0, 0x1B), Code(499, kF9)}, {Alt(112)}},
      {"Esc End is Ctrl+End", {Ch(0, 0x1B), Code(100, kEnd)}, {ExtendedKey(key::kCtrlEnd)}},
      {"Esc Home is Ctrl+Home", {Ch(0, 0x1B), Code(0, kHome)}, {ExtendedKey(key::kCtrlHome)}},
      {"Esc PgDn is Ctrl+PgDn", {Ch(0, 0x1B), Code(0, kPgDn)}, {ExtendedKey(key::kCtrlPgDn)}},
      {"Esc Del has no such form", {Ch(0, 0x1B), Code(0, kDel)}, {kEsc, ExtendedKey(key::kDel)}},
      {"Esc then an unknown key", {Ch(0, 0x1B), Code(0, kUnbound)}, {kEsc}},
      {"End after the window", {Ch(0, 0x1B), Code(500, kEnd)}, {kEsc, ExtendedKey(key::kEnd)}},
  });
}

TEST(KeyDecoderTest, EscOnItsOwn) {
  ExpectCases({
      {"held until the window closes", {Ch(0, 0x1B), Time(499)}, {}},
      {"delivered when it closes", {Ch(0, 0x1B), Time(499), Time(500)}, {kEsc}},
      {"Esc Esc gives one Esc at once", {Ch(0, 0x1B), Ch(20, 0x1B)}, {kEsc}},
      {"Esc Esc Esc: one now, one pending",
       {Ch(0, 0x1B), Ch(0, 0x1B), Ch(0, 0x1B), Time(600)},
       {kEsc, kEsc}},
      {"a letter after the window is typed", {Ch(0, 0x1B), Ch(500, 'x')}, {kEsc, OrdinaryKey('x')}},
      {"Esc then punctuation", {Ch(0, 0x1B), Ch(10, '.')}, {kEsc, OrdinaryKey('.')}},
      {"Esc then Return", {Ch(0, 0x1B), Ch(10, '\r')}, {kEsc, OrdinaryKey(0x0D)}},
      {"Esc then [ after the window", {Ch(0, 0x1B), Ch(500, '[')}, {kEsc, OrdinaryKey('[')}},
  });
}

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  ExpectCases({
      {"CSI with parameters", Join(Bytes(0, "\x1b[1;9X"), {Ch(0, 'a')}), {OrdinaryKey('a')}},
      {"CSI with a tilde", Join(Bytes(0, "\x1b[99;3~"), {Ch(0, 'a')}), {OrdinaryKey('a')}},
      {"SS3", Join(Bytes(0, "\x1bOx"), {Ch(0, 'b')}), {OrdinaryKey('b')}},
      {"SS3 with a modifier", Join(Bytes(0, "\x1bO5P"), {Ch(0, 'b')}), {OrdinaryKey('b')}},
      {"Linux console style", Join(Bytes(0, "\x1b[[K"), {Ch(0, 'c')}), {OrdinaryKey('c')}},
      {"private parameters", Join(Bytes(0, "\x1b[?1;2c"), {Ch(0, 'd')}), {OrdinaryKey('d')}},
      {"two in a row", Bytes(0, "\x1b[1;9X\x1b[2;9Xz"), {OrdinaryKey('z')}},
      {"cut short by a control", Bytes(0, "\x1b[12\r"), {OrdinaryKey(0x0D)}},
      {"cut short by a known key",
       Join(Bytes(0, "\x1b[12"), {Code(0, kF1)}),
       {ExtendedKey(key::kF1)}},
      {"unfinished, then typing", Join(Bytes(0, "\x1b[12"), {Ch(500, '5')}), {OrdinaryKey('5')}},
      {"followed by Esc", Join(Bytes(0, "\x1b[1;9X"), {Ch(0, 0x1B), Ch(0, 'k')}), {Alt(37)}},
  });
}

TEST(KeyDecoderTest, DueTimeFollowsThePendingWindow) {
  KeyDecoder decoder(TestTable(), TestSequences(), KeySettings{500, false});
  std::vector<PcKey> out;
  EXPECT_EQ(decoder.DueMs(), std::nullopt);
  decoder.Char(0x1B, 100, out);
  EXPECT_EQ(decoder.DueMs(), 600u);
  decoder.Char('[', 110, out);
  EXPECT_EQ(decoder.DueMs(), 610u);  // a sequence waits for its next byte
  decoder.Char('1', 150, out);
  EXPECT_EQ(decoder.DueMs(), 650u);
  decoder.Tick(650, out);
  EXPECT_EQ(decoder.DueMs(), std::nullopt);
  decoder.Char(0x1B, 300, out);
  decoder.Reset();
  EXPECT_EQ(decoder.DueMs(), std::nullopt);
  decoder.Tick(1000, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
