// The key decoder over a typist's mix, in keys per second: plain letters, Alt+letter as
// ESC and the letter, function keys as the host's codes, and a slow sequence (ESC [ 1 5 ~
// byte by byte) that the decoder must assemble itself.
//
//   build/bench/telvara_bench --benchmark_filter=KeyDecoder
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host/key_decoder.h"

namespace {

using namespace platform;

constexpr int kHostF1 = 1001;  // host codes as a terminfo table gives them

HostKeyTable Table() {
  HostKeyTable table;
  for (int i = 0; i < key::kFunctionKeys; ++i) {
    table[kHostF1 + i] = ExtendedKey(uint8_t(key::kF1 + i));
  }
  return table;
}

HostSequenceTable Sequences() {
  HostSequenceTable sequences;
  sequences["[15~"] = ExtendedKey(key::kF1 + 4);
  return sequences;
}

// One round: 40 letters, 4 Alt keys, 4 function keys, 1 slow sequence = 49 keys.
int DecodeRound(KeyDecoder& decoder, uint64_t& nowMs, std::vector<PcKey>& out) {
  int keys = 0;
  for (int i = 0; i < 40; ++i, ++keys) decoder.Char(U'a' + char32_t(i % 26), nowMs += 60, out);
  for (int i = 0; i < 4; ++i, ++keys) {
    decoder.Char(U'\x1b', nowMs += 60, out);
    decoder.Char(U'x', nowMs += 5, out);
  }
  for (int i = 0; i < 4; ++i, ++keys) decoder.Code(kHostF1 + i, nowMs += 60, out);
  for (char32_t c : {U'\x1b', U'[', U'1', U'5', U'~'}) decoder.Char(c, nowMs += 100, out);
  decoder.Tick(nowMs += 1000, out);
  return keys + 1;
}

void BM_KeyDecoder(benchmark::State& state) {
  KeyDecoder decoder(Table(), Sequences(), KeySettings{});
  std::vector<PcKey> out;
  uint64_t nowMs = 0;
  int64_t keys = 0;
  for (auto _ : state) {
    out.clear();
    keys += DecodeRound(decoder, nowMs, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(keys);
}
BENCHMARK(BM_KeyDecoder);

}  // namespace
