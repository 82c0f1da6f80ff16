// The decoder's three states: idle; ESC seen, waiting for the key it prefixes; inside a
// sequence, collecting its bytes up to the final one. Every input first settles a window
// that has closed by its time, so the result does not depend on how often Tick runs.
#include "platform/host/key_decoder.h"

#include "platform/host/cp437.h"

namespace platform {
namespace {

inline constexpr char32_t kEscChar = 0x1B;
inline constexpr char32_t kDeleteChar = 0x7F;
inline constexpr char32_t kMetaBit = 0x80;
inline constexpr char32_t kCsiIntroducer = '[';
inline constexpr char32_t kSs3Introducer = 'O';
// Sequence bytes: parameters and intermediates 20h-3Fh, then one final byte 40h-7Eh.
inline constexpr char32_t kFirstParameter = 0x20;
inline constexpr char32_t kLastParameter = 0x3F;
inline constexpr char32_t kFirstFinal = 0x40;
inline constexpr char32_t kLastFinal = 0x7E;
// Longer than any key's string: beyond it a sequence is only counted to its end.
inline constexpr size_t kLongestSequence = 16;

// Scan codes of Alt+A to Alt+Z: the letters' keys, row by row on the PC keyboard.
constexpr uint8_t kAltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
inline constexpr int kAltZero = 9;  // Alt+0 follows Alt+9, as the keys do
inline constexpr int kAltMinus = 10;
inline constexpr int kAltEquals = 11;

constexpr PcKey kEscKey = OrdinaryKey(key::kEsc);

bool IsLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint8_t AltLetterScan(char32_t letter) {
  return kAltLetterScan[(letter | 0x20) - 'a'];
}

// The scan code of Alt with a typed character, where the PC has one.
std::optional<uint8_t> AltScan(char32_t c) {
  if (IsLetter(c)) return AltLetterScan(c);
  if (c >= '1' && c <= '9') return uint8_t(key::kAlt1 + (c - '1'));
  if (c == '0') return uint8_t(key::kAlt1 + kAltZero);
  if (c == '-') return uint8_t(key::kAlt1 + kAltMinus);
  if (c == '=') return uint8_t(key::kAlt1 + kAltEquals);
  return std::nullopt;
}

// The key that ESC followed by an extended key stands for.
std::optional<uint8_t> EscapedScan(uint8_t scan) {
  if (scan >= key::kF1 && scan < key::kF1 + key::kFunctionKeys) {
    return uint8_t(key::kAltF1 + (scan - key::kF1));
  }
  switch (scan) {
    case key::kEnd:
      return key::kCtrlEnd;
    case key::kHome:
      return key::kCtrlHome;
    case key::kPgUp:
      return key::kCtrlPgUp;
    case key::kPgDn:
      return key::kCtrlPgDn;
    case key::kLeft:
      return key::kCtrlLeft;
    case key::kRight:
      return key::kCtrlRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<PcKey> TypedKey(char32_t c, bool eightBitMeta) {
  if (c == 0) return ExtendedKey(key::kNul);
  if (c == kDeleteChar || c == key::kBackspace) return OrdinaryKey(key::kBackspace);
  if (c == '\r' || c == '\n') return OrdinaryKey(key::kReturn);
  if (c < kMetaBit) return OrdinaryKey(uint8_t(c));
  if (eightBitMeta && c < 2 * kMetaBit && IsLetter(c - kMetaBit)) {
    return ExtendedKey(AltLetterScan(c - kMetaBit));
  }
  if (std::optional<uint8_t> ch = UnicodeToCp437(c)) return OrdinaryKey(*ch);
  return std::nullopt;
}

void KeyDecoder::Char(char32_t c, uint64_t nowMs, std::vector<PcKey>& out) {
  Tick(nowMs, out);
  switch (state_) {
    case State::kIdle:
      IdleChar(c, nowMs, out);
      break;
    case State::kEscape:
      EscapeChar(c, nowMs, out);
      break;
    case State::kSequence:
      SequenceChar(c, nowMs, out);
      break;
  }
}

void KeyDecoder::Code(int code, uint64_t nowMs, std::vector<PcKey>& out) {
  Tick(nowMs, out);
  const State was = state_;
  state_ = State::kIdle;
  const auto found = table_.find(code);
  if (was == State::kEscape) {
    if (found != table_.end() && found->second.ch == 0) {
      if (std::optional<uint8_t> scan = EscapedScan(found->second.scan)) {
        out.push_back(ExtendedKey(*scan));
        return;
      }
    }
    out.push_back(kEscKey);
  }
  // A key the host knows ends an unknown sequence it interrupts; the key counts.
  if (found != table_.end()) out.push_back(found->second);
}

void KeyDecoder::Tick(uint64_t nowMs, std::vector<PcKey>& out) {
  const std::optional<uint64_t> due = DueMs();
  if (!due || nowMs < *due) return;
  const State was = state_;
  state_ = State::kIdle;
  if (was == State::kEscape) out.push_back(kEscKey);
  // ESC O with nothing after it is Alt+Shift+O; any other sequence that never completed
  // is dropped.
  if (was == State::kSequence && sequence_.size() == 1 && sequence_[0] == kSs3Introducer) {
    AfterEscape(kSs3Introducer, nowMs, out);
  }
}

std::optional<uint64_t> KeyDecoder::DueMs() const {
  switch (state_) {
    case State::kEscape:
    case State::kSequence:
      return sinceMs_ + settings_.metaDelayMs;
    default:
      return std::nullopt;
  }
}

void KeyDecoder::IdleChar(char32_t c, uint64_t nowMs, std::vector<PcKey>& out) {
  if (c == kEscChar) {
    state_ = State::kEscape;
    sinceMs_ = nowMs;
    return;
  }
  if (std::optional<PcKey> typed = TypedKey(c, settings_.eightBitMeta)) out.push_back(*typed);
}

void KeyDecoder::EscapeChar(char32_t c, uint64_t nowMs, std::vector<PcKey>& out) {
  state_ = State::kIdle;
  if (c == kEscChar) {
    out.push_back(kEscKey);
    return;
  }
  if (c == kCsiIntroducer || c == kSs3Introducer) {
    state_ = State::kSequence;
    sinceMs_ = nowMs;
    sequence_.assign(1, char(c));
    return;
  }
  AfterEscape(c, nowMs, out);
}

void KeyDecoder::AfterEscape(char32_t c, uint64_t nowMs, std::vector<PcKey>& out) {
  if (std::optional<uint8_t> scan = AltScan(c)) {
    out.push_back(ExtendedKey(*scan));
    return;
  }
  out.push_back(kEscKey);
  IdleChar(c, nowMs, out);
}

void KeyDecoder::SequenceChar(char32_t c, uint64_t nowMs, std::vector<PcKey>& out) {
  // The Linux console's F1-F5 are ESC [ [ and a letter.
  const bool linuxFunctionKey = sequence_ == "[" && c == '[';
  const bool inside = (c >= kFirstParameter && c <= kLastParameter) || linuxFunctionKey;
  const bool final = !inside && c >= kFirstFinal && c <= kLastFinal;
  if (!inside && !final) {
    // A control or a character beyond ASCII cuts the sequence short and is typed.
    state_ = State::kIdle;
    IdleChar(c, nowMs, out);
    return;
  }
  if (sequence_.size() <= kLongestSequence) sequence_ += char(c);
  sinceMs_ = nowMs;
  if (inside) return;
  state_ = State::kIdle;
  const auto found = sequences_.find(sequence_);
  if (found != sequences_.end()) out.push_back(found->second);
}

}  // namespace platform
