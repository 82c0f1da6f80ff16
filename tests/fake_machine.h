// The fake machine every unit test runs on: the virtual clock, an empty keyboard, a
// colour adapter in mode 3, a TestWire behind COM1, the speaker recorded, and all of
// the program's state back at its start values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/link_state.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"
#include "test_wire.h"

// Puts machine and program state back to the start (called by the fixture).
void ResetMachine();
// ResetMachine, then a TestWire behind COM1 (owned by the platform).
TestWire* ResetMachineWithWire();

// A link state in a test's message as the letter the controller's status gives.
inline std::ostream& operator<<(std::ostream& out, LinkState state) {
  return state == LinkState::kNone ? out << "none" : out << char(state);
}

// The characters of a screen row (1-based), columns first..last (1-based).
std::string RowText(int row, int first = 1, int last = 80);
// The cell at absolute 1-based column and row.
platform::Cell CellAt(int column, int row);
// An absolute 1-based screen position.
struct Place {
  int column, row;
  bool operator==(const Place&) const = default;
};
// Where the BIOS cursor stands.
Place Cursor();

// How many tones the speaker has played since the machine was reset.
size_t Tones();
// How many times the program has waited (a delay, a halt, an idle pass) since the
// machine was reset: each is a wakeup of the host.
size_t Waits();

// Ordinary keys, each as typed.
void TypeKeys(std::string_view keys);
// An extended key: 0 and then its scan code.
void TypeExtendedKey(uint8_t scan);
// Ordinary keys typed at machine time atMs (while the program waits).
void TypeKeysAt(uint64_t atMs, std::string_view keys);
// Runs action at machine time atMs, while the program waits: a look at the screen of a
// command that has not returned yet.
void RunAt(uint64_t atMs, std::function<void()> action);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::string& path);
void PutFile(const std::string& path, std::string_view bytes);

// A fresh temporary folder made the current directory, the station folder of the
// program's files; the old directory is back and the folder gone at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_, oldDir_;
};

class FakeMachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TestWire* wire = nullptr;  // behind COM1, owned by the platform
};

// The fake machine with COM1 open at 9600 baud, 8N1, the terminal screen drawn, and
// nothing yet counted as received by the controller.
class TerminalTest : public FakeMachineTest {
 protected:
  void SetUp() override;
};
