// Three invented messages; lines end with CR LF as the controller's terminal output does.
#include "sim/maildrop.h"

#include <array>
#include <cstdio>

#include "sim/clock.h"

namespace pk232sim {

namespace {

// Answers from a constant table: the listing walks all of it, the lookup stops at the first match.
// Nothing is stored between calls, so they may come in any order. Ages are kept in days and taken
// off the caller's clock each time, so the dates move along with that clock.
struct StoredMessage {
  int number;
  bool toAll;
  std::string_view from;
  int daysAgo;
  std::string_view subject;
  std::string_view text;
};

// Numbers must stay unique, since the lookup returns the first match. Rows appear in the order
// they stand here, newest first.
constexpr std::array<StoredMessage, 3> kMessages{{
    {3, false, "DK7RO", 0, "Antenna on the roof at last",
     "Hello OM,\r\nthe new vertical is up, SWR below 1.5 on 20 and 15 m.\r\n"
     "Listen for me tonight around 14.070.\r\n73, Rolf\r\n"},
    {2, false, "OH2BFN", 1, "Sked on Sunday?",
     "Could we try PACTOR on Sunday 0900 UTC, 14.075?\r\nPlease leave a note here.\r\n"
     "73, Jussi\r\n"},
    {1, true, "SM5KQT", 3, "Band report",
     "20 m was open to VK in the early morning all week.\r\n73 de Lars\r\n"},
}};

constexpr int64_t kDay = 86400;

std::string ListingLine(const StoredMessage& m, std::string_view ownCall, int64_t now) {
  const std::string to = m.toAll ? "ALL" : std::string(ownCall);
  char line[128];
  // Size counts the bytes of the text with its CR LF pairs, not the header. The sender is copied
  // because %s needs a terminating NUL, which a string_view does not promise; the subject gets by
  // with an explicit length. A row over 127 characters would be cut and lose its CR LF, so keep
  // subjects short.
  std::snprintf(line, sizeof line, "%3d  %-6zu %-8s %-8s %s  %.*s\r\n", m.number, m.text.size(),
                to.c_str(), std::string(m.from).c_str(),
                DayMonthText(now - m.daysAgo * kDay).c_str(), static_cast<int>(m.subject.size()),
                m.subject.data());
  return line;
}

}  // namespace

std::string MaildropListing(std::string_view ownCall, int64_t clockSeconds) {
  std::string out = "Maildrop of " + std::string(ownCall) + ", " +
                    std::to_string(kMessages.size()) + " messages\r\n";
  out += "Msg  Size   To       From     Date   Subject\r\n";
  for (const StoredMessage& m : kMessages) out += ListingLine(m, ownCall, clockSeconds);
  return out;
}

std::string MaildropMessage(std::string_view number, std::string_view ownCall,
                            int64_t clockSeconds) {
  for (const StoredMessage& m : kMessages) {
    // Compared as text, so "3" finds message 3 while "03" or an empty string finds nothing.
    if (number != std::to_string(m.number)) continue;
    return "Msg " + std::to_string(m.number) + " from " + std::string(m.from) + " to " +
           (m.toAll ? "ALL" : std::string(ownCall)) + ", " +
           DayMonthText(clockSeconds - m.daysAgo * kDay) + ": " + std::string(m.subject) + "\r\n" +
           std::string(m.text);
  }
  return "?No such message\r\n";
}

}  // namespace pk232sim
