// The host keyboard turned into the PC's. The host terminal delivers characters and, for
// the keys its terminfo entry names, function-key codes (see key_table.h); the decoder
// gives PC keys: an ordinary key as its code page 437 byte, an extended key as a scan
// code. Alt reaches a Linux program as an ESC prefix, so ESC opens a window: a key that
// follows within metaDelayMs is that key with Alt (letters, digits, F1-F10) or with Ctrl
// (the editing keys End, Home, PgUp, PgDn, Left, Right, which the PC's keyboard gives no
// Alt form), and a lone ESC is delivered as Esc when the window closes. ESC [ or ESC O
// within the window opens a sequence whose bytes came too far apart for ncurses: the
// decoder waits for its final byte up to metaDelayMs after each byte, gives the key its
// string stands for, and drops a sequence it does not know, or one that never
// completes, whole. Times are machine milliseconds passed in, so the decoder is a pure
// state machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/scan_codes.h"

namespace platform {

// A PC key: ordinary (ch, scan 0) or extended (ch 0, scan).
struct PcKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

inline constexpr PcKey OrdinaryKey(uint8_t ch) {
  return PcKey{ch, 0};
}
inline constexpr PcKey ExtendedKey(uint8_t scan) {
  return PcKey{0, scan};
}

// The host's function-key codes and the PC keys they stand for.
using HostKeyTable = std::unordered_map<int, PcKey>;
// The keys' strings without their leading ESC ("OP" for xterm's F1, "[15~" for F5).
using HostSequenceTable = std::unordered_map<std::string, PcKey>;

struct KeySettings {
  uint64_t metaDelayMs = 500;  // ESC then a key within this is the key with Alt; also the
                               // longest wait for the next byte of a sequence
  bool eightBitMeta = false;   // Alt+letter as the letter with the eighth bit (xterm's
                               // default), at the price of the accented letters
};

class KeyDecoder {
 public:
  KeyDecoder(HostKeyTable table, HostSequenceTable sequences, KeySettings settings)
      : table_(std::move(table)), sequences_(std::move(sequences)), settings_(settings) {}

  // A character typed (a Unicode code point), at machine time nowMs.
  void Char(char32_t c, uint64_t nowMs, std::vector<PcKey>& out);
  // A function key in the host's code.
  void Code(int code, uint64_t nowMs, std::vector<PcKey>& out);
  // Time has come to nowMs with no input: a window that has closed is settled.
  void Tick(uint64_t nowMs, std::vector<PcKey>& out);
  // When Tick has something to settle; none while idle.
  std::optional<uint64_t> DueMs() const;
  // Forgets a pending ESC or sequence.
  void Reset() { state_ = State::kIdle; }

 private:
  enum class State { kIdle, kEscape, kSequence };

  void SequenceChar(char32_t c, uint64_t nowMs, std::vector<PcKey>& out);
  void EscapeChar(char32_t c, uint64_t nowMs, std::vector<PcKey>& out);
  void IdleChar(char32_t c, uint64_t nowMs, std::vector<PcKey>& out);
  // A character that followed ESC on its own: the key with Alt where the PC has that
  // key, otherwise Esc and then the character.
  void AfterEscape(char32_t c, uint64_t nowMs, std::vector<PcKey>& out);

  HostKeyTable table_;
  HostSequenceTable sequences_;
  KeySettings settings_;
  State state_ = State::kIdle;
  uint64_t sinceMs_ = 0;  // the ESC, or the sequence's latest byte
  std::string sequence_;  // the introducer and what followed it; cut where no key is
                          // that long, so an endless sequence costs nothing
};

// The PC key of a typed character with no prefix; none for a character code page 437
// lacks. With eightBitMeta, xterm's eight-bit meta (Alt+a as 'a' | 80h, U+00E1) gives
// Alt+letter.
std::optional<PcKey> TypedKey(char32_t c, bool eightBitMeta);

}  // namespace platform
