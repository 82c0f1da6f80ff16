// Texts of the simulated QSO. Everything here is invented for the demo.
#include "sim/partner.h"

#include <array>
#include <cctype>

#include "sim/words.h"

namespace pk232sim {

namespace {

// Plays the far station from the state kept in a Partner. The call picks one of these identities;
// incoming characters gather into a line, and a finished line becomes the last one heard and may
// yield the operator's name. The turn counter then chooses the text, which weaves in that name or
// line. PartnerEndOfOver has to run before PartnerTurn, or a line without its CR would be missing
// from the answer. Monitored lines use none of this state.
constexpr std::array<PartnerIdentity, 6> kIdentities{{
    {"Hannelore", "Kiel", "JO54", "an old FT-101 and a dipole over the garden",
     "grey and windy, a proper northern day"},
    {"Bjorn", "Trondheim", "JP53", "a TS-440 at 100 W into a three-element beam",
     "snow on the hills and minus four degrees"},
    {"Carlos", "Sevilla", "IM77", "an IC-735 at 80 W into a vertical on the roof",
     "sunny and far too warm for the season"},
    {"Margaret", "York", "IO93", "an FT-757 at 50 W into a G5RV", "light rain, as usual"},
    {"Pieter", "Utrecht", "JO22", "a home-made transverter and a long wire",
     "cloudy with a bit of wind"},
    {"Anna", "Krakow", "KO00", "a TS-850 at 100 W into an inverted V",
     "clear sky, a cold night coming"},
}};

constexpr std::array<std::string_view, 6> kMonitored{{
    "CQ CQ CQ de SM5KQT SM5KQT SM5KQT pse K\r",
    "OK1FMB de PA3DZV: tnx fer the report, rig here 100 W and a vertical. KN\r",
    "QST de F6BUL: 20 m is open to Japan tonight, good luck to all\r",
    "EA7GHJ de IK2MQR: ur signal 579, name Paolo, QTH near Milano. hw? KN\r",
    "RYRYRYRYRY de LA9QN test test, pse QSL via bureau\r",
    "VE3KFO de G4XRT: QSL, all copied. 73 es gd DX. SK\r",
}};

// Hours 0 to 11 are morning, 12 to 17 afternoon, the rest evening.
std::string Greeting(int hour) {
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

// Brings its own comma, so the sentence around it reads right with or without a name.
std::string CommaName(const Partner& p) {
  return p.operatorName.empty() ? "" : ", " + p.operatorName;
}

// The word after "name is" or "name here is", with its first letter in capitals.
std::string NameIn(std::string_view line) {
  // The capitals serve the search only; positions found in them are used on the original line. In
  // "my name is ANNA, QTH" the marker is at 3 and 8 long, so reading starts at 11, stops at the
  // comma and gives "Anna".
  const std::string upper = Upper(line);
  for (std::string_view marker : {"NAME HERE IS ", "NAME IS ", "NAME: "}) {
    const size_t at = upper.find(marker);
    if (at == std::string::npos) continue;
    std::string name;
    for (size_t i = at + marker.size(); i < line.size(); ++i) {
      // The character functions are undefined for negative values, which a plain char can hold.
      const auto c = static_cast<unsigned char>(line[i]);
      if (!std::isalpha(c)) break;
      name += static_cast<char>(name.empty() ? std::toupper(c) : std::tolower(c));
    }
    // A marker followed by something other than a letter gives no name, and the next marker gets
    // its try.
    if (!name.empty()) return name;
  }
  return "";
}

void CompleteLine(Partner& p) {
  // An empty line changes nothing, so a bare CR, or a handover right after one, keeps the last
  // line heard.
  if (p.heard.empty()) return;
  p.lastLine = p.heard;
  // A line without a name leaves the earlier one in place.
  if (std::string name = NameIn(p.heard); !name.empty()) p.operatorName = name;
  p.heard.clear();
}

std::vector<std::string> OpeningTurn(const Partner& p, int hour) {
  const std::string me = std::string(p.who->name) + ", QTH " + std::string(p.who->qth) +
                         ", locator " + std::string(p.who->locator) + ".";
  // When the partner called, it speaks first, before the operator could give a name, so this
  // opening uses none.
  if (p.theyCalled) {
    return {Greeting(hour) + ", I heard you on the band and gave you a call.", "Name here is " + me,
            "Hope the link holds. How do you copy?"};
  }
  std::vector<std::string> lines{Greeting(hour) + " and many thanks for the call.",
                                 "You are solid copy here, the link runs with hardly a repeat.",
                                 "QSL, name here is " + me};
  if (!p.operatorName.empty()) lines.push_back("Nice to meet you, " + p.operatorName + ".");
  lines.push_back("How do you copy?");
  return lines;
}

std::vector<std::string> TurnBody(const Partner& p, int hour) {
  switch (p.turn) {
    case 0:
      return OpeningTurn(p, hour);
    case 1:
      return {"Fine business" + CommaName(p) + ", all copied.",
              "The rig here is " + std::string(p.who->rig) + ".",
              "Weather in " + std::string(p.who->qth) + ": " + std::string(p.who->weather) + "."};
    case 2:
      return {"Many thanks for the nice QSO" + CommaName(p) + ", QSL via the bureau is fine.",
              "73 and good DX, hope to meet you again on the band."};
    default:
      // From the fourth turn on each answer quotes the last line heard, the same one again if
      // nothing new came in.
      if (p.lastLine.empty()) return {"QSL, nothing more from my side."};
      return {"QSL, copied your last line: " + p.lastLine};
  }
}

}  // namespace

Partner MakePartner(std::string_view call, std::string_view ownCall, bool amtor, bool theyCalled) {
  Partner p;
  p.call = std::string(call);
  p.ownCall = std::string(ownCall);
  unsigned hash = 0;
  // Capitals first, so "dk7ro" and "DK7RO" meet the same person; unsigned overflow just wraps.
  // "AB" gives 65 * 31 + 66 = 2081, and 2081 % 6 = 5 picks the last identity. Adding or reordering
  // identities changes who answers a given call.
  for (char c : call) hash = hash * 31 + static_cast<unsigned char>(std::toupper(c));
  p.who = &kIdentities[hash % kIdentities.size()];
  p.amtor = amtor;
  p.theyCalled = theyCalled;
  return p;
}

void PartnerHears(Partner& partner, std::string_view text) {
  for (char c : text) {
    if (c == '\r') {
      // CR alone ends a line; LF falls under the control characters dropped below, so CR LF does
      // not make a second, empty line. After 200 characters the rest of a line is lost until its
      // CR. The cast keeps bytes from 80h up from counting as negative and being dropped.
      CompleteLine(partner);
    } else if (static_cast<unsigned char>(c) >= 0x20 && partner.heard.size() < 200) {
      partner.heard += c;
    }
  }
}

void PartnerEndOfOver(Partner& partner) {
  CompleteLine(partner);
}

std::vector<std::string> PartnerTurn(Partner& partner, int hour) {
  const std::string de = partner.ownCall + " de " + partner.call;
  std::vector<std::string> lines{de};
  for (std::string& line : TurnBody(partner, hour)) lines.push_back(std::move(line));
  // The third turn is the farewell and signs off with SK; later ones return to KN. Both the body
  // and this line need the old turn number, so the counter moves afterwards.
  lines.push_back(de + (partner.turn == 2 ? " SK" : " KN"));
  ++partner.turn;
  for (std::string& line : lines) {
    line += '\r';
    // Done last, so the operator's quoted words go out in capitals as well.
    if (partner.amtor) line = Upper(line);
  }
  return lines;
}

std::string MonitoredLine(unsigned pick, bool amtor) {
  // Any number will do as a pick: 8 % 6 = 2 gives the third line.
  const std::string line(kMonitored[pick % kMonitored.size()]);
  return amtor ? Upper(line) : line;
}

}  // namespace pk232sim
