// The station at the far end of a simulated link, and the stations heard while listening.
// It speaks in turns: each turn is a few lines, greeting, name and QTH first, then its
// station and weather, then the farewell; afterwards it confirms what it last copied.
// Identity (name, QTH, rig) follows from the call, so the same call meets the same person.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pk232sim {

struct PartnerIdentity {
  std::string_view name;
  std::string_view qth;
  std::string_view locator;
  std::string_view rig;
  std::string_view weather;
};

struct Partner {
  std::string call;
  std::string ownCall;  // our MYCALL, as the partner addresses us
  const PartnerIdentity* who = nullptr;
  bool amtor = false;       // AMTOR knows upper case only
  bool theyCalled = false;  // the partner made the link
  int turn = 0;
  std::string operatorName;  // from "name is ..." in the operator's text
  std::string heard;         // the operator's line being received
  std::string lastLine;      // the operator's last complete line
};

Partner MakePartner(std::string_view call, std::string_view ownCall, bool amtor, bool theyCalled);
// Text from the operator, as it arrives over the link.
void PartnerHears(Partner& partner, std::string_view text);
// The operator has handed over: a line still being typed counts as complete.
void PartnerEndOfOver(Partner& partner);
// The next turn, one CR-ended line per element; hour chooses the greeting.
std::vector<std::string> PartnerTurn(Partner& partner, int hour);
// A line of somebody else's traffic, for listen mode.
std::string MonitoredLine(unsigned pick, bool amtor);

}  // namespace pk232sim
