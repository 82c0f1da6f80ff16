// Received text frames through the frame reader into the receive pane and the terminal
// renderer, at charDelay 0. The renderer draws into a pseudo-terminal drained by a
// thread; the figure is bytes per CPU second.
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
#include "fake_machine.h"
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

std::string TextFrames(size_t bytes) {
  const std::string line = "CQ CQ de DL1ABC, name Hans, QTH Bremen, rig PK-232 and 100 W\r\n";
  std::string frames;
  while (frames.size() < bytes)
    frames +=
        "\x01"
        "0" +
        line + "\x17";
  return frames;
}

void BM_TextFramesToScreen(benchmark::State& state) {
  static TestWire* wire = nullptr;
  ResetMachine();
  auto peer = std::make_unique<TestWire>();
  wire = peer.get();
  platform::AttachWire(1, std::move(peer));
  ComOpen(1, 9600, 8, 'n', 1, 'K');
  settings.charDelay = 0;
  DrawTerminalScreen();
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
