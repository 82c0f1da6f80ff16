// StoreScrollbackChar over received text, in bytes per second: the cost per byte must not
// depend on the ring's size nor on whether it is full (every byte overwrites the oldest
// once it is). Kinds of text: lines with CR LF, one line without a line end (a soft break
// every 78 bytes), and text with a BS after every fourth byte.
//
//   build/bench/telvara_bench --benchmark_filter=Scrollback
#include <benchmark/benchmark.h>

#include <string>

#include "config/settings.h"
#include "fake_machine.h"
#include "scrollback/scrollback_store.h"

namespace {

std::string Text(int kind) {
  std::string text;
  const std::string line = "CQ CQ de DL1ABC, name Hans, QTH Bremen, rig PK-232 and 100 W\r\n";
  while (text.size() < 1 << 20) {
    switch (kind) {
      case 0:
        text += line;
        break;
      case 1:
        text += std::string(line.size(), 'x');
        break;
      default:
        text += "abc\bd";
        break;
    }
  }
  return text;
}

void BM_StoreScrollbackChar(benchmark::State& state) {
  ResetMachine();
  settings.scrollbackSize = uint16_t(state.range(0));
  AllocateScrollback();
  const std::string text = Text(int(state.range(1)));
  for (auto _ : state) {
    for (char c : text) StoreScrollbackChar(uint8_t(c));
    benchmark::DoNotOptimize(scrollbackBuffer.nextPos);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  ResetScrollback();
}
BENCHMARK(BM_StoreScrollbackChar)
    ->ArgNames({"capacity", "kind"})
    ->ArgsProduct({{4096, 32768, 65535}, {0, 1, 2}});

}  // namespace
