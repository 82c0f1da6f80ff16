// An answer's characters 3 and 4 name the mode, character 5 is the ARQ status digit
// and character 6 is "S" while the own station sends. Characters 1 and 2 echo the
// command answered and are not examined.
#include "link/status_decoder.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/hook_list.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "link/host_output.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "screen/keys.h"
#include "screen/status_line.h"

namespace {

HookList<> pollHooks;

// The link state a mode sets; none leaves it, and kCalling stands for calling or
// connected, as the connect seen says.
struct ModeEntry {
  std::string_view mode;
  ModeFamily family;
  std::optional<LinkState> state;
};
constexpr std::array kModes{
    ModeEntry{"Pt", 'P', {}},
    ModeEntry{"PN", 'P', LinkState::kListen},
    ModeEntry{"PD", 'P', LinkState::kUnproto},
    ModeEntry{"PG", 'P', LinkState::kCalling},
    ModeEntry{"AM", 'A', {}},
    ModeEntry{"AL", 'A', LinkState::kListen},
    ModeEntry{"FE", 'A', LinkState::kUnproto},
    ModeEntry{"AC", 'A', LinkState::kCalling},
};

constexpr std::array<std::string_view, 8> kArqStatus{
    "      ", " PHAS.", " OVER ", " IDLE ", " TRAF.", " ERR. ", " REQ. ", " SYNC ",
};

void DecodeMode(std::string_view mode) {
  linkStatus.modeFamily = 0;
  for (const ModeEntry& entry : kModes) {
    if (entry.mode != mode) continue;
    linkStatus.modeFamily = entry.family;
    if (entry.state == LinkState::kCalling) {
      linkStatus.linkState = linkStatus.connectSeen ? LinkState::kConnected : LinkState::kCalling;
    } else if (entry.state) {
      linkStatus.linkState = *entry.state;
    }
  }
}

void DecodeArqDigit(char digit) {
  if (digit < '0' || digit > '7') return;
  linkStatus.statusText = kArqStatus[size_t(digit - '0')];
  if (digit == '0') {
    if (linkStatus.linkState != LinkState::kStandby) Alert("PPP");
    linkStatus.linkState = LinkState::kStandby;
  }
}

}  // namespace

void DecodeStatus() {
  const std::string_view frame = linkStatus.statusFrame.view();
  DecodeMode(frame.substr(2, 2));
  const char digit = frame[4];
  DecodeArqDigit(digit);
  linkStatus.sending = frame[5] == 'S';
  if (linkStatus.linkState == LinkState::kCalling && digit == '3') linkStatus.connectSeen = true;
  if (linkStatus.linkState == LinkState::kStandby) linkStatus.connectSeen = false;
  DrawStatusLine();
}

void StatusPoll() {
  keys.pollCounter = 0;
  if (!WatchLine() || RxDataWaiting()) return;
  SendString(CommandFrame("OP"), settings.charDelay);
  if (hostModeState.pollBlocks) SendString(CommandFrame("GG"), settings.charDelay);
  NotePollSent();
  pollHooks.Call();
}

void JoinStatusPoll(void (*hook)()) {
  pollHooks.Join(hook);
}

void QueryMaildrop() {
  SendString(CommandFrame("TL"), settings.charDelay);
  ReadHostFrames();
}
