// Received text through the frame reader (host mode) or the main loop's passes (the dumb
// terminal, a byte a pass) into the receive pane and the terminal renderer, at charDelay
// 0. The renderer draws into a pseudo-terminal drained by a thread; the figure is bytes
// per CPU second.
//
//   build/bench/telvara_bench
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "config/settings.h"
#include "core/main_loop.h"
#include "fake_machine.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "platform/host/terminal.h"
#include "platform/pc/timer.h"
#include "platform/pc/wire.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

std::atomic<bool> draining{true};

// The terminal's output goes to a pseudo-terminal whose master is read and dropped.
void UsePseudoTerminalAsTerminal() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
  winsize size{25, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &size);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  std::thread([master] {
    char buffer[65536];
    while (draining && read(master, buffer, sizeof buffer) > 0) {
    }
  }).detach();
  setenv("TERM", "xterm-256color", 1);
}

constexpr std::string_view kLine =
    "CQ CQ de DL1ABC, name Hans, QTH Bremen, rig PK-232 and 100 W\r\n";

std::string TextFrames(size_t bytes) {
  std::string frames;
  while (frames.size() < bytes)
    frames +=
        "\x01"
        "0" +
        std::string(kLine) + "\x17";
  return frames;
}

// The terminal screen with COM1 open behind a test peer, which the benchmark returns.
TestWire* ReceivingScreen() {
  ResetMachine();
  auto peer = std::make_unique<TestWire>();
  TestWire* wire = peer.get();
  platform::AttachWire(1, std::move(peer));
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  settings.charDelay = 0;
  DrawTerminalScreen();
  return wire;
}

void BM_TextFramesToScreen(benchmark::State& state) {
  TestWire* wire = ReceivingScreen();
  const std::string frames = TextFrames(3000);  // fits the ring buffer
  for (auto _ : state) {
    wire->DeliverNow(frames);
    platform::Delay(0);
    ReadHostFrames();
    platform::RenderTerminal(true);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frames.size()));
}
BENCHMARK(BM_TextFramesToScreen);

void BM_DumbTerminalToScreen(benchmark::State& state) {
  TestWire* wire = ReceivingScreen();
  hostModeState.dumbTerminal = true;
  std::string text;
  while (text.size() < 3000) text += kLine;  // fits the ring buffer
  for (auto _ : state) {
    wire->DeliverNow(text);
    platform::Delay(0);
    while (RxDataWaiting()) RunPass();
    platform::RenderTerminal(true);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DumbTerminalToScreen);

}  // namespace

int main(int argc, char** argv) {
  UsePseudoTerminalAsTerminal();
  if (!platform::OpenTerminal()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  platform::CloseTerminal();
  draining = false;
  return 0;
}
