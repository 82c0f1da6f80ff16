#include "fake_machine.h"

#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "core/command_line.h"
#include "core/program_state.h"
#include "platform/dos/dos_memory.h"
#include "platform/host/com_devices.h"
#include "platform/pc/com_slots.h"
#include "platform/pc/console.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_setup.h"
#include "platform/pc/rig.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer.h"
#include "platform/pc/wire.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

// What the world does at given machine times: keys typed, a look at the screen.
class ScheduledActions : public platform::EventSource {
 public:
  void Add(uint64_t atMs, std::function<void()> action) {
    pending_.push_back({atMs, std::move(action)});
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Action& a, const Action& b) { return a.atMs < b.atMs; });
    platform::AddEventSource(this);
  }
  void Clear() { pending_.clear(); }
  std::optional<uint64_t> DueMs() const override {
    if (pending_.empty()) return std::nullopt;
    return pending_.front().atMs;
  }
  void Service(short) override {
    while (!pending_.empty() && pending_.front().atMs <= platform::NowMs()) {
      const std::function<void()> action = std::move(pending_.front().run);
      pending_.pop_front();
      action();
    }
  }

 private:
  struct Action {
    uint64_t atMs;
    std::function<void()> run;
  };
  std::deque<Action> pending_;
};
ScheduledActions scheduledActions;

size_t waits = 0;

void CountWait(bool) {
  ++waits;
}

}  // namespace

void ResetMachine() {
  platform::UseVirtualClock(0);
  waits = 0;
  platform::SetBeforeWaitHook(CountWait);
  platform::SetVirtualWallClock({2026, 3, 5, 4}, {7, 4, 0, 0});
  scheduledActions.Clear();
  platform::ClearKeyboard();
  platform::DetachAllWires();
  platform::SetWireMaker(platform::MakeComTty);
  platform::ResetInterrupts();
  platform::SetMonochromeAdapter(false);
  platform::console = platform::ConsoleState{};
  platform::TextMode(platform::kModeCo80);
  platform::RecordSpeaker();
  ResetProgram();
  platform::ResetDosMemory();
  platform::ClearSetupValues();
  platform::ConnectRig(nullptr);
  commandLine = CommandLineOptions{};
}

std::string RowText(int row, int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) s += char(platform::VideoCell(c - 1, row - 1).ch);
  return s;
}

size_t Tones() {
  size_t n = 0;
  for (const platform::SpeakerEvent& e : platform::SpeakerRecord()) n += e.frequencyHz != 0;
  return n;
}

size_t Waits() {
  return waits;
}

Place Cursor() {
  const platform::CursorInfo c = platform::BiosGetCursor();
  return {c.column + 1, c.row + 1};
}

platform::Cell CellAt(int column, int row) {
  return platform::VideoCell(column - 1, row - 1);
}

void TypeKeys(std::string_view keysTyped) {
  for (char c : keysTyped) platform::PushKey(uint8_t(c));
}

void TypeExtendedKey(uint8_t scan) {
  platform::PushExtendedKey(scan);
}

void TypeKeysAt(uint64_t atMs, std::string_view keys) {
  RunAt(atMs, [typed = std::string(keys)] { TypeKeys(typed); });
}

void RunAt(uint64_t atMs, std::function<void()> action) {
  scheduledActions.Add(atMs, std::move(action));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void PutFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TempFolder::TempFolder() {
  char name[] = "/tmp/telvara-test-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = name;
  oldDir_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::current_path(oldDir_, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

TestWire* ResetMachineWithWire() {
  ResetMachine();
  auto peer = std::make_unique<TestWire>();
  TestWire* wire = peer.get();
  platform::AttachWire(1, std::move(peer));
  return wire;
}

void FakeMachineTest::SetUp() {
  wire = ResetMachineWithWire();
}

void FakeMachineTest::TearDown() {
  platform::DetachAllWires();
}

void TerminalTest::SetUp() {
  FakeMachineTest::SetUp();
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  DrawTerminalScreen();
  wire->sent.clear();
}
