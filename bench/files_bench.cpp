// The viewer and printing over a 1 MB text file of 64-byte lines, in file bytes per CPU
// second: the viewer paging through it with PgDn, its search listing every line with
// ALT-A, and ALT-P sending it to a printer file. Video memory only, no terminal.
//
//   build/bench/telvara_bench --benchmark_filter=Viewer\|Print
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "config/settings.h"
#include "fake_machine.h"
#include "files/file_viewer.h"
#include "files/printing.h"
#include "platform/dos/printer.h"
#include "platform/pc/keyboard.h"

namespace {

constexpr size_t kFileBytes = 1 << 20;
constexpr uint8_t kPgDn = 81, kAltF = 33, kAltA = 30;

std::string Lines() {
  const std::string line = "DL1ABC    P  24.12.2026  10:10...10:31  QTH BREMEN  RIG PK-232\r\n";
  std::string text;
  while (text.size() < kFileBytes) text += line;
  return text;
}

// The viewer waits for a key once it has shown the end: one more key then closes it.
void CloseAtTheEnd(uint8_t scan) {
  RunAt(platform::NowMs() + 100000, [scan] { platform::PushExtendedKey(scan); });
}

void BM_ViewerPages(benchmark::State& state) {
  ResetMachine();
  TempFolder folder;
  const std::string text = Lines();
  PutFile("LOG.TXT", text);
  for (auto _ : state) {
    for (size_t i = 0; i < text.size() / 64 / 21 + 2; ++i) platform::PushExtendedKey(kPgDn);
    CloseAtTheEnd(kPgDn);
    viewer.viewerName = "LOG.TXT";
    FileViewer(kViewAgain);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ViewerPages)->Unit(benchmark::kMillisecond);

void BM_ViewerSearchAll(benchmark::State& state) {
  ResetMachine();
  TempFolder folder;
  const std::string text = Lines();
  PutFile("TELVARA.LOG", text);
  for (auto _ : state) {
    platform::PushExtendedKey(kAltF);
    for (char c : std::string("bremen\r")) platform::PushKey(uint8_t(c));
    platform::PushExtendedKey(kAltA);
    CloseAtTheEnd(kPgDn);
    FileViewer(kViewLogbook);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ViewerSearchAll)->Unit(benchmark::kMillisecond);

void BM_PrintFile(benchmark::State& state) {
  ResetMachine();
  TempFolder folder;
  settings.errorDisplayTime = 0;
  const std::string text = Lines();
  PutFile("LOG.TXT", text);
  setenv("TELVARA_LPT1", "lpt1.out", 1);
  platform::OpenPrinter();
  for (auto _ : state) {
    for (char c : std::string("log.txt\r")) platform::PushKey(uint8_t(c));
    PrintFileCommand();
  }
  platform::ClosePrinter();
  unsetenv("TELVARA_LPT1");
  state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_PrintFile)->Unit(benchmark::kMillisecond);

}  // namespace
