// Command mode: the line editor with its echo, the command words (any unambiguous
// abbreviation down to the shortest form the controller accepts, in any case), the
// parameters with their "was" answers, the clock, the sign-on, the maildrop check and
// converse mode, where everything but the COMMAND character goes on the air.
#include <array>
#include <cctype>
#include <utility>

#include "sim/controller.h"
#include "sim/maildrop.h"
#include "sim/words.h"

namespace pk232sim {

namespace {

inline constexpr std::string_view kPrompt = "cmd:";
inline constexpr std::string_view kWhat = "?What?\r\n";
inline constexpr std::string_view kBad = "?bad\r\n";
inline constexpr size_t kLineCapacity = 128;

inline constexpr std::string_view kSignOn =
    "\r\n"
    "AEA PK-232M Multi-Mode Data Controller\r\n"
    "pk232sim stand-in, no radio attached\r\n"
    "Release 15.MAR.95\r\n"
    "\r\n"
    "cmd:";
inline constexpr std::string_view kWrongSignOn =
    "\r\n"
    "AEA PK-88 Packet Controller\r\n"
    "pk232sim stand-in, answering with the wrong sign-on\r\n"
    "\r\n"
    "cmd:";

inline constexpr std::string_view kFormatNotice =
    "serial port configuration will change on next RESTART\r\n";

enum class Kind {
  OnOff, Number, Huffman, Call, Restart, Host, Day, Maildrop, Bye, Pactor, Amtor, Converse
};

struct Command {
  std::string_view name;
  size_t shortest;  // letters the controller needs to know the word
  Kind kind;
  std::string_view initial;  // parameters only: the maker's default
  int64_t low = 0, high = 255;  // numbers only
};

constexpr std::array<Command, 23> kCommands{{
    {"8BITCONV", 2, Kind::OnOff, "OFF"},  {"ACRRTTY", 4, Kind::Number, "71"},
    {"AMTOR", 2, Kind::Amtor, ""},        {"ARQTMO", 4, Kind::Number, "60"},
    {"AWLEN", 2, Kind::Number, "7", 7, 8}, {"BYE", 1, Kind::Bye, ""},
    {"CONVERSE", 4, Kind::Converse, ""},  {"DAYTIME", 2, Kind::Day, ""},
    {"EAS", 3, Kind::OnOff, "OFF"},       {"ECHO", 2, Kind::OnOff, "ON"},
    {"HOST", 2, Kind::Host, ""},          {"HPOLL", 2, Kind::OnOff, "ON"},
    {"MAXFRAME", 4, Kind::Number, "4"},   {"MDCHECK", 3, Kind::Maildrop, ""},
    {"MONITOR", 3, Kind::Number, "4"},    {"MYCALL", 3, Kind::Call, "PK232"},
    {"MYSELCAL", 3, Kind::Call, "PKPK"},  {"PACTOR", 2, Kind::Pactor, ""},
    {"PARITY", 3, Kind::Number, "3", 0, 3}, {"PTHUFF", 4, Kind::Huffman, "0"},
    {"RESTART", 7, Kind::Restart, ""},    {"TXDELAY", 3, Kind::Number, "30"},
    {"XFLOW", 2, Kind::OnOff, "ON"},
}};

bool IsParameter(Kind kind) {
  return kind == Kind::OnOff || kind == Kind::Number || kind == Kind::Huffman ||
         kind == Kind::Call;
}

const Command* FindCommand(std::string_view word) {
  for (const Command& c : kCommands) {
    if (word.size() >= c.shortest && c.name.starts_with(word)) return &c;
  }
  return nullptr;
}

std::optional<std::string> OnOffValue(const std::string& v) {
  if (v == "ON" || v == "YES" || v == "Y") return "ON";
  if (v == "OFF" || v == "NO" || v == "N") return "OFF";
  return std::nullopt;
}

// PTHUFF takes 0 to 3; some pages of the manual give it as ON and OFF, taken as 1 and 0.
std::optional<std::string> HuffmanValue(const std::string& v) {
  if (const auto onOff = OnOffValue(v)) return *onOff == "ON" ? "1" : "0";
  const auto n = NumberIn(v, 0, 3);
  return n ? std::optional(std::to_string(*n)) : std::nullopt;
}

std::optional<std::string> ParameterValue(const Command& c, std::string_view arg) {
  const std::string v = Upper(arg);
  if (c.kind == Kind::OnOff) return OnOffValue(v);
  if (c.kind == Kind::Huffman) return HuffmanValue(v);
  if (c.kind == Kind::Number) {
    const auto n = NumberIn(v, c.low, c.high);
    return n ? std::optional(std::to_string(*n)) : std::nullopt;
  }
  if (v.size() > 10) return std::nullopt;
  for (char c : v) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return std::nullopt;
  }
  return v;
}

}  // namespace

// The maker's defaults, but for a unit that was set up for host mode before and kept its
// settings: 8 bits without parity, unless it starts as a new one.
void Controller::ResetParameters() {
  for (const Command& c : kCommands) {
    if (IsParameter(c.kind)) parameters_[std::string(c.name)] = std::string(c.initial);
  }
  if (!config_.factorySettings) {
    parameters_["AWLEN"] = "8";
    parameters_["PARITY"] = std::to_string(kParityNone);
  }
}

std::string Controller::OwnCall() const {
  return parameters_.at("MYCALL");
}

void Controller::CommandByte(int64_t now, char b) {
  const bool echo = parameters_.at("ECHO") == "ON";
  if (b == ascii::CAN) {
    line_.clear();
    if (echo) echo_ += "\r\n";
  } else if (b == ascii::CR) {
    if (echo) echo_ += "\r\n";
    const std::string line = std::move(line_);
    line_.clear();
    CommandLine(now, line);
  } else if (b == ascii::BS || b == 0x7F) {
    if (line_.empty()) return;
    line_.pop_back();
    if (echo) echo_ += "\b \b";
  } else if (static_cast<unsigned char>(b) >= 0x20 && line_.size() < kLineCapacity) {
    line_ += b;
    if (echo) echo_ += b;
  }
}

// What comes goes on the air as it comes; the COMMAND character returns to command mode
// and CANLINE is no text.
void Controller::ConverseByte(int64_t now, char b) {
  if (b == ascii::CAN) return;
  if (b == ascii::ETX) {
    converse_ = false;
    transcript_.Event(now, "command mode");
    echo_ += "\r\ncmd:";
    return;
  }
  if (parameters_.at("ECHO") == "ON") echo_ += b == ascii::CR ? std::string("\r\n") : std::string(1, b);
  PutOnAir(now, std::string_view(&b, 1));
}

void Controller::CommandLine(int64_t now, std::string_view line) {
  FlushEcho(now);
  const Words w = SplitWord(line);
  const std::string word = Upper(w.first);
  const std::string answer =
      maildrop_ ? MaildropAnswer(now, word, w.rest) : CommandAnswer(now, word, w.rest);
  if (!answer.empty()) SendText(now, answer);
}

std::string Controller::CommandAnswer(int64_t now, std::string_view word, std::string_view arg) {
  if (word.empty()) return std::string(kPrompt);
  if (word == "*") {
    SignOn(now);
    return "";
  }
  if (word == "K") word = "CONV";
  const Command* c = FindCommand(word);
  if (c == nullptr) return std::string(kWhat) + std::string(kPrompt);
  std::string answer;
  switch (c->kind) {
    case Kind::Restart:
      Restart(now);
      return "";
    case Kind::Host:
      if (OnOffValue(Upper(arg)) == "ON") {
        EnterHostMode(now);
        return "";
      }
      answer = arg.empty() || OnOffValue(Upper(arg)) ? "HOST OFF\r\n" : std::string(kBad);
      break;
    case Kind::Day:
      answer = DayAnswer(now, arg);
      break;
    case Kind::Maildrop:
      maildrop_ = true;
      return MaildropListing(OwnCall(), ClockSeconds(clock_, now)) + std::string(kMaildropPrompt);
    case Kind::Pactor:
    case Kind::Amtor:
      mode_ = c->kind == Kind::Pactor ? "Pt" : "AM";
      break;
    case Kind::Converse:
      converse_ = true;
      transcript_.Event(now, "converse mode");
      return "";
    case Kind::Bye:
      break;
    default:
      answer = ParameterAnswer(c->name, arg);
  }
  return answer + std::string(kPrompt);
}

std::string Controller::ParameterAnswer(std::string_view name, std::string_view arg) {
  std::string& value = parameters_.at(std::string(name));
  if (arg.empty()) return std::string(name) + " " + value + "\r\n";
  const std::optional<std::string> v = ParameterValue(*FindCommand(name), arg);
  if (!v) return std::string(kBad);
  const std::string was = std::exchange(value, *v);
  const bool format = (name == "AWLEN" || name == "PARITY") && was != *v;
  return std::string(name) + " was " + was + "\r\n" + std::string(format ? kFormatNotice : "");
}

std::string Controller::DayAnswer(int64_t now, std::string_view arg) {
  if (arg.empty()) return "DAYTIME " + ClockText(clock_, now) + "\r\n";
  return SetClock(clock_, arg, now) ? "" : std::string(kBad);
}

std::string Controller::MaildropAnswer(int64_t now, std::string_view word, std::string_view arg) {
  const std::string prompt(kMaildropPrompt);
  if (word.empty()) return prompt;
  if (word == "B" || word == "BYE") {
    maildrop_ = false;
    return "Maildrop check ended\r\n" + std::string(kPrompt);
  }
  if (word == "L" || word == "LIST") {
    return MaildropListing(OwnCall(), ClockSeconds(clock_, now)) + prompt;
  }
  if ((word == "R" || word == "READ") && !arg.empty()) {
    return MaildropMessage(arg, OwnCall(), ClockSeconds(clock_, now)) + prompt;
  }
  return std::string(kWhat) + prompt;
}

// The controller starts afresh: in PACTOR standby, parameters and clock kept, deaf
// until its sign-on.
void Controller::Restart(int64_t now) {
  transcript_.Event(now, "restart");
  AbandonLink(now, false);
  mode_ = "Pt";
  maildrop_ = false;
  converse_ = false;
  signOnDue_ = now + config_.timing.restartMs;
}

LineFormat Controller::StoredFormat() const {
  return {static_cast<int>(*NumberIn(parameters_.at("AWLEN"), 7, 8)),
          static_cast<int>(*NumberIn(parameters_.at("PARITY"), 0, 3))};
}

// The sign-on after a restart is the first thing in the new line format.
void Controller::RestartDone(int64_t now) {
  const LineFormat format = StoredFormat();
  if (format.wordBits != format_.wordBits || format.parity != format_.parity) {
    transcript_.Event(now, "line format " + FormatName(format));
  }
  format_ = format;
  SignOn(now);
}

void Controller::SignOn(int64_t now) {
  SendText(now, faults_.wrongSignon ? kWrongSignOn : kSignOn);
}

void Controller::EnterHostMode(int64_t now) {
  transcript_.Event(now, "host mode on");
  hostMode_ = true;
  parser_.Reset();
  if (faults_.burstBytes > 0) burstDue_ = now;
}

}  // namespace pk232sim
