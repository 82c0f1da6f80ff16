// Two passes over one list of keys. First every terminfo name the entry has is bound to
// its PC key through the code ncurses gave its string; then every xterm string no key of
// the entry already sends is defined, so the terminal's own strings always win. kf13 and
// up are numbered differently across terminals (xterm: twelve per modifier, so kf49 is
// Alt+F1; the Linux console and rxvt: Shift+F1 is kf11), so those names count only when
// their string carries the xterm modifier parameter.
#include "platform/host/key_table.h"

#include <ncurses.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct HostKey {
  std::string name;      // terminfo capability; empty for a string alone
  std::string sequence;  // what xterm sends; empty when there is no such string to add
  PcKey key;
  char modifier = 0;  // for kf13 and up: the xterm modifier parameter their string carries
};

// xterm's function keys: F1-F4 as SS3 P-S, F5-F10 as CSI n ~, with ;m inserted for the
// modifiers (2 Shift, 3 Alt, 5 Ctrl).
constexpr char kFunctionFinal[] = "PQRS";
constexpr int kFunctionNumber[] = {15, 17, 18, 19, 20, 21};
inline constexpr int kSs3Keys = 4;

std::string FunctionSequence(int index, char modifier) {
  if (index < kSs3Keys) {
    const std::string final(1, kFunctionFinal[index]);
    return modifier ? std::string("\033[1;") + modifier + final : "\033O" + final;
  }
  const std::string number = std::to_string(kFunctionNumber[index - kSs3Keys]);
  return modifier ? "\033[" + number + ";" + modifier + "~" : "\033[" + number + "~";
}

void AddFunctionKeys(std::vector<HostKey>& keys) {
  struct Modifier {
    char parameter;
    int firstName;  // kfN of F1 with this modifier
    uint8_t firstScan;
  };
  constexpr Modifier kModifiers[] = {
      {0, 1, key::kF1}, {'2', 13, key::kShiftF1}, {'5', 25, key::kCtrlF1}, {'3', 49, key::kAltF1}};
  for (const Modifier& m : kModifiers) {
    for (int i = 0; i < key::kFunctionKeys; ++i) {
      keys.push_back({"kf" + std::to_string(m.firstName + i), FunctionSequence(i, m.parameter),
                      ExtendedKey(uint8_t(m.firstScan + i)), m.parameter});
    }
  }
}

// The keypad in application mode (xterm's default under ncurses) sends SS3 and a letter
// for its operators and, in some set-ups, its digits; each types its character.
void AddKeypadKeys(std::vector<HostKey>& keys) {
  constexpr struct {
    const char* name;
    char final;
    char typed;
  } kKeypad[] = {{"kpADD", 'k', '+'}, {"kpSUB", 'm', '-'}, {"kpMUL", 'j', '*'},
                 {"kpDIV", 'o', '/'}, {"kpDOT", 'n', '.'}, {"kpZRO", 'p', '0'}};
  for (const auto& k : kKeypad) {
    keys.push_back({k.name, std::string("\033O") + k.final, OrdinaryKey(uint8_t(k.typed))});
  }
  for (char digit = '1'; digit <= '9'; ++digit) {
    keys.push_back(
        {"", std::string("\033O") + char('p' + (digit - '0')), OrdinaryKey(uint8_t(digit))});
  }
}

std::vector<HostKey> HostKeys() {
  std::vector<HostKey> keys = {
      {"khome", "\033OH", ExtendedKey(key::kHome)},
      {"kcuu1", "\033OA", ExtendedKey(key::kUp)},
      {"kpp", "\033[5~", ExtendedKey(key::kPgUp)},
      {"kcub1", "\033OD", ExtendedKey(key::kLeft)},
      {"kcuf1", "\033OC", ExtendedKey(key::kRight)},
      {"kend", "\033OF", ExtendedKey(key::kEnd)},
      {"kcud1", "\033OB", ExtendedKey(key::kDown)},
      {"knp", "\033[6~", ExtendedKey(key::kPgDn)},
      {"kich1", "\033[2~", ExtendedKey(key::kIns)},
      {"kdch1", "\033[3~", ExtendedKey(key::kDel)},
      {"kEND5", "\033[1;5F", ExtendedKey(key::kCtrlEnd)},
      {"kHOM5", "\033[1;5H", ExtendedKey(key::kCtrlHome)},
      {"kPRV5", "\033[5;5~", ExtendedKey(key::kCtrlPgUp)},
      {"kNXT5", "\033[6;5~", ExtendedKey(key::kCtrlPgDn)},
      {"kLFT5", "\033[1;5D", ExtendedKey(key::kCtrlLeft)},
      {"kRIT5", "\033[1;5C", ExtendedKey(key::kCtrlRight)},
      {"kcbt", "\033[Z", ExtendedKey(key::kShiftTab)},
      {"kbs", "", OrdinaryKey(key::kBackspace)},
      {"kent", "\033OM", OrdinaryKey(key::kReturn)},
      // What the same keys send in the other cursor mode, on VT220-style keyboards (tmux,
      // screen, PuTTY, rxvt) and on the Linux console.
      {"", "\033[H", ExtendedKey(key::kHome)},
      {"", "\033[1~", ExtendedKey(key::kHome)},
      {"", "\033[7~", ExtendedKey(key::kHome)},
      {"", "\033[F", ExtendedKey(key::kEnd)},
      {"", "\033[4~", ExtendedKey(key::kEnd)},
      {"", "\033[8~", ExtendedKey(key::kEnd)},
      {"", "\033[A", ExtendedKey(key::kUp)},
      {"", "\033[B", ExtendedKey(key::kDown)},
      {"", "\033[C", ExtendedKey(key::kRight)},
      {"", "\033[D", ExtendedKey(key::kLeft)},
      {"", "\033[11~", ExtendedKey(key::kF1)},
      {"", "\033[12~", ExtendedKey(key::kF1 + 1)},
      {"", "\033[13~", ExtendedKey(key::kF1 + 2)},
      {"", "\033[14~", ExtendedKey(key::kF1 + 3)},
      {"", "\033[[A", ExtendedKey(key::kF1)},
      {"", "\033[[B", ExtendedKey(key::kF1 + 1)},
      {"", "\033[[C", ExtendedKey(key::kF1 + 2)},
      {"", "\033[[D", ExtendedKey(key::kF1 + 3)},
      {"", "\033[[E", ExtendedKey(key::kF1 + 4)},
  };
  AddFunctionKeys(keys);
  AddKeypadKeys(keys);
  return keys;
}

// The string terminfo gives the name, when the name counts for the key.
const char* TerminfoString(const HostKey& k) {
  if (k.name.empty()) return nullptr;
  const char* s = tigetstr(k.name.c_str());
  if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0') return nullptr;
  if (k.modifier && !std::strstr(s, (std::string(";") + k.modifier).c_str())) return nullptr;
  return s;
}

class TableBuilder {
 public:
  void BindNames(const std::vector<HostKey>& keys) {
    for (const HostKey& k : keys) {
      if (const char* s = TerminfoString(k)) Bind(key_defined(s), k.key);
    }
  }

  void DefineSequences(const std::vector<HostKey>& keys) {
    for (const HostKey& k : keys) {
      if (k.sequence.empty()) continue;
      const int code = key_defined(k.sequence.c_str());
      if (code > 0) {
        Bind(code, k.key);  // the entry has this string under another name
      } else if (code == 0) {
        const int own = CodeFor(k.key);
        if (define_key(k.sequence.c_str(), own) == OK) Bind(own, k.key);
      }  // -1: a prefix of another key's string, or the other way round; left alone
    }
  }

  HostKeyTable Take() { return std::move(table_); }

 private:
  // The first binding of a code stands: a terminfo name before any added string.
  void Bind(int code, PcKey key) {
    if (code <= 0) return;
    table_.emplace(code, key);
    codes_.emplace(std::make_pair(key.ch, key.scan), code);
  }

  // A code already sending the key, or a fresh one beyond every code ncurses has bound.
  int CodeFor(PcKey key) {
    const auto found = codes_.find(std::make_pair(key.ch, key.scan));
    if (found != codes_.end()) return found->second;
    for (;;) {
      char* bound = keybound(nextCode_, 0);
      if (bound == nullptr) return nextCode_++;
      std::free(bound);
      ++nextCode_;
    }
  }

  HostKeyTable table_;
  std::map<std::pair<uint8_t, uint8_t>, int> codes_;
  int nextCode_ = KEY_MAX + 1;
};

}  // namespace

HostKeyTable BuildHostKeyTable() {
  const std::vector<HostKey> keys = HostKeys();
  TableBuilder builder;
  builder.BindNames(keys);
  builder.DefineSequences(keys);
  return builder.Take();
}

// The same keys by their strings, for a sequence whose bytes came too far apart for
// ncurses to see it whole; the terminal's own strings first, as above.
HostSequenceTable BuildHostSequenceTable() {
  const std::vector<HostKey> keys = HostKeys();
  HostSequenceTable table;
  auto add = [&](std::string_view s, PcKey key) {
    if (s.size() > 2 && s.front() == '\033') table.emplace(std::string(s.substr(1)), key);
  };
  for (const HostKey& k : keys) {
    if (const char* s = TerminfoString(k)) add(s, k.key);
  }
  for (const HostKey& k : keys) add(k.sequence, k.key);
  return table;
}

}  // namespace platform
