// libFuzzer harness: any stream of host characters, function-key codes and pauses
// through the key decoder. Every key it gives must be a PC key (a byte, or a scan code
// of an extended key), and a quiet moment must settle every pending ESC.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/host/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::HostKeyTable table{{0x109, platform::ExtendedKey(key::kF1)},
                               {0x168, platform::ExtendedKey(key::kEnd)}};
  platform::HostSequenceTable sequences{{"OP", platform::ExtendedKey(key::kF1)},
                                        {"[15~", platform::ExtendedKey(key::kF1 + 4)},
                                        {"Ok", platform::OrdinaryKey('+')}};
  platform::KeyDecoder decoder(table, sequences, platform::KeySettings{500, (size & 1) != 0});
  std::vector<platform::PcKey> out;
  uint64_t now = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t kind = data[i], value = data[i + 1];
    now += (kind & 0x0F) << (kind & 0x20 ? 6 : 0);  // up to 15 ms, or up to 960 ms
    if (kind & 0x80) {
      decoder.Code(kind & 0x10 ? 0x109 : 0x168 + value, now, out);
    } else {
      decoder.Char(kind & 0x40 ? char32_t(0xC0 + value) : char32_t(value), now, out);
    }
    decoder.Tick(now, out);
  }
  decoder.Tick(now + 10000, out);
  if (decoder.DueMs()) std::abort();
  for (const platform::PcKey& k : out) {
    if (k.ch != 0 && k.scan != 0) std::abort();
  }
  return 0;
}
