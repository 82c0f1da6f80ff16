// The recorder writes samples lazily: on every switch and at the close it fills the
// file up to the current machine time with the signal that held until then, so long
// silences cost nothing until they end. The header is written first with empty sizes
// and completed at the close.
#include "platform/host/wav_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pc/machine.h"

namespace platform {
namespace {

inline constexpr int16_t kAmplitude = 8000;
inline constexpr uint32_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: the data stops growing where they would overflow.
inline constexpr uint64_t kMaxSamples = (0xFFFFFFFFull - kHeaderBytes) / 2;

struct WavRecorder {
  std::FILE* file = nullptr;
  uint64_t startMs = 0;
  uint64_t samples = 0;      // written so far
  uint16_t frequencyHz = 0;  // the signal since the last switch; 0 silence
  uint32_t phase = 0;        // in 1/kWavRateHz of a cycle
};
WavRecorder wav;

void PutLe(std::FILE* f, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(int((value >> (8 * i)) & 0xFF), f);
}

void WriteHeader(uint32_t dataBytes) {
  std::FILE* f = wav.file;
  std::fputs("RIFF", f);
  PutLe(f, kHeaderBytes - 8 + dataBytes, 4);
  std::fputs("WAVEfmt ", f);
  PutLe(f, 16, 4);  // format chunk size
  PutLe(f, 1, 2);   // PCM
  PutLe(f, 1, 2);   // mono
  PutLe(f, kWavRateHz, 4);
  PutLe(f, kWavRateHz * 2, 4);  // bytes per second
  PutLe(f, 2, 2);               // bytes per frame
  PutLe(f, 16, 2);              // bits per sample
  std::fputs("data", f);
  PutLe(f, dataBytes, 4);
}

int16_t NextSample() {
  if (wav.frequencyHz == 0) return 0;
  const int16_t sample = 2 * wav.phase < kWavRateHz ? kAmplitude : int16_t(-kAmplitude);
  wav.phase = (wav.phase + wav.frequencyHz) % kWavRateHz;
  return sample;
}

void FillUpToNow() {
  const uint64_t now = std::max(NowMs(), wav.startMs);  // a test may set the clock back
  const uint64_t due = std::min(kMaxSamples, (now - wav.startMs) * kWavRateHz / 1000);
  std::array<char, 2048> block;
  while (wav.samples < due) {
    size_t n = 0;
    for (; n < block.size() && wav.samples < due; n += 2, ++wav.samples) {
      const uint16_t s = uint16_t(NextSample());
      block[n] = char(s & 0xFF);
      block[n + 1] = char(s >> 8);
    }
    std::fwrite(block.data(), 1, n, wav.file);
  }
}

void SwitchTone(uint16_t frequencyHz) {
  if (!wav.file) return;
  FillUpToNow();
  wav.frequencyHz = frequencyHz;
  wav.phase = 0;
}

void FinishFile() {
  if (!wav.file) return;
  FillUpToNow();
  std::rewind(wav.file);
  WriteHeader(uint32_t(wav.samples * 2));
  std::fclose(wav.file);
  wav.file = nullptr;
}

class WavOutput : public ToneOutput {
 public:
  void Switch(uint16_t frequencyHz) override { SwitchTone(frequencyHz); }
  void Close() override { FinishFile(); }
};
WavOutput wavOutput;

// The header is completed by seeking back, so only a regular file records; a FIFO is
// refused without waiting for a reader (which would hold the start for ever).
std::string StartFile(const std::string& path) {
  FinishFile();
  wav = WavRecorder{};
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st;
  if (fd < 0 && errno != ENXIO) return std::strerror(errno);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return "not a regular file";
  }
  if (ftruncate(fd, 0) != 0 || !(wav.file = fdopen(fd, "wb"))) {
    const std::string reason = std::strerror(errno);
    close(fd);
    return reason;
  }
  wav.startMs = NowMs();
  WriteHeader(0);
  return {};
}

}  // namespace

ToneOutput* OpenWavRecorder(const std::string& path, std::string& failure) {
  failure = StartFile(path);
  return failure.empty() ? &wavOutput : nullptr;
}

}  // namespace platform
