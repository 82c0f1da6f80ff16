// Every CR from the controller is followed by an LF made here, and the controller's
// own LFs become 0 bytes, which the display paths ignore.
//
// Frames are read byte by byte as they arrive. A frame cut short must not hang the
// program, so inside a frame (and between frames until an ETB) the reader waits for
// the next byte only up to a time limit and then gives the frame up. The controller
// puts DLE before SOH, DLE and ETB inside a body; a bare SOH inside a body can only be
// the start of the next frame, so the frame in hand is given up there too.
//
// A body that is paced byte by byte is given up past a length no answer or message of
// the controller reaches: what follows it is bytes outside a frame, dropped without
// pauses, so a never-ending frame holds the keys for a bounded time.
#include "link/receive_path.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "config/settings.h"
#include "link/alerts.h"
#include "link/command_answers.h"
#include "link/line_watch.h"
#include "link/link_state.h"
#include "link/received_text.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/panes.h"
#include "serial/com_port.h"

namespace {

// What the body reader found: a data byte, the closing ETB, or the frame given up.
enum class Body { kData, kEnd, kLost };

// A SOH that ended a cut frame, to be taken as the head of the next one.
bool sohPending = false;

// The controller's answers (a status, a parameter's value) and messages fit one screen
// line; a body this long, its ETB and escapes counted, is not one of them.
constexpr size_t kLongestPacedBody = 256;

// Bytes read of the paced body in hand.
size_t pacedBodyBytes = 0;

// The reader's pauses of charDelay. While the next byte already waits in the ring they
// are owed, and paid in one wait: before the operator or the controller is shown
// anything, before the reader returns, and before it looks for a byte that has not come
// (which may come during the wait).
unsigned pausesOwed = 0;

void Pause() {
  ++pausesOwed;
}

void PayPauses() {
  if (pausesOwed > 0) platform::Delay(std::exchange(pausesOwed, 0) * settings.charDelay);
}

bool AwaitNextByte() {
  if (!RxDataWaiting()) PayPauses();
  return AwaitRxChar();
}

// Twenty characters' time at the line speed (ten bits each), at least 200 ms: a
// controller sends a frame in one go, so a gap this long means the rest is not coming.
unsigned FrameTimeLimitMs() {
  const unsigned baud = std::max<unsigned>(settings.baudRate, 1);
  return std::max(200u, 20u * 10u * 1000u / baud);
}

Body NextBodyByte(uint8_t& rx, bool paced) {
  auto take = [&]() {
    if (!AwaitNextByte()) return false;
    rx = ReadRxChar();
    if (paced) {
      Pause();
      ++pacedBodyBytes;
    }
    return true;
  };
  if (paced && pacedBodyBytes >= kLongestPacedBody) return Body::kLost;
  if (!take()) return Body::kLost;
  if (rx == SOH) {
    sohPending = true;
    return Body::kLost;
  }
  if (rx == ETB) {
    NoteWholeFrame();
    return Body::kEnd;
  }
  if (rx == DLE && !take()) return Body::kLost;
  return Body::kData;
}

void ReadTextFrame(uint8_t attribute) {
  platform::console.textAttr = attribute;
  uint8_t rx;
  while (NextBodyByte(rx, false) == Body::kData) {
    PayPauses();
    PutReceivedChar(rx);
  }
}

// A frame of no meaning keeps the pacing up to its ETB.
void SkipFrameBody() {
  pacedBodyBytes = 0;
  uint8_t rx;
  while (NextBodyByte(rx, true) == Body::kData) {
  }
}

void HandleLinkMessage() {
  platform::console.textAttr = colours.delayedTextColour;
  if (!CollectFrameBody(kMessageBody)) return;
  const std::string_view message = linkStatus.linkMessage.view();
  const size_t to = message.find("to");
  if (to != std::string_view::npos) {
    // The call ends at the first blank or control byte after "to ", so the message's
    // CR and LF stay out of the status line and the logbook; a portable or maritime
    // call longer than six letters is kept up to the field's width.
    std::string_view call = message.substr(std::min(message.size(), to + 3),
                                           decltype(linkStatus.partnerCall)::capacity);
    const auto end =
        std::find_if(call.begin(), call.end(), [](char c) { return uint8_t(c) <= ' '; });
    linkStatus.partnerCall = call.substr(0, size_t(end - call.begin()));
    linkStatus.connectSeen = true;
    Alert("SPSP");
  }
  if (message.find(':') != std::string_view::npos) linkStatus.linkState = LinkState::kStandby;
}

// "XX" and a controller LF: a data frame has been taken. The file sender paces itself
// by the count.
bool NoteDataAck(std::string_view message) {
  if (message.find(std::string_view("XX\0", 3)) == std::string_view::npos) return false;
  ++linkStatus.dataAcks;
  return true;
}

// The body is written without its ETB and without the 0 of a controller LF, which
// would show as glyphs in the transmit pane.
void HandleMessage() {
  platform::console.textAttr = colours.delayedTextColour;
  if (!CollectFrameBody(kMessageBody)) return;
  const std::string_view message = linkStatus.linkMessage.view();
  if (NoteDataAck(message)) return;
  Text body;
  for (char c : message.substr(0, message.find(char(ETB)))) {
    if (c != 0) body += c;
  }
  TransmitPaneWriteText(body, false);
}

// Reads one frame after its SOH. A SOH in the place of the control byte makes the first
// one line noise and the second the frame's head; the frame's pacing is paid only once
// its control byte shows it is one.
void ReadFrame() {
  if (!AwaitNextByte()) return;
  const uint8_t control = ReadRxChar();
  if (control == SOH) {
    sohPending = true;
    return;
  }
  Pause();
  Pause();
  switch (control) {
    case 'O':
      CollectFrameBody(kAnswerBody);
      break;
    case '?':
    case '0':
      ReadTextFrame(colours.receiveColour);
      break;
    case '/':
      ReadTextFrame(colours.delayedTextColour);
      break;
    case 'P':
      HandleLinkMessage();
      break;
    case '_':
      HandleMessage();
      break;
    default:
      SkipFrameBody();
  }
}

// Between frames the reader gives the main loop its turn: when nothing more waits, and
// after a whole frame (or a head given up) when a key waits, so that keys and status
// polls are served however long the traffic lasts. Nothing is lost: the main loop
// calls again while received bytes wait.
bool MainLoopsTurn() {
  PayPauses();
  return !RxDataWaiting() || platform::KeyPressed();
}

}  // namespace

uint8_t ReadRxChar() {
  // The read that empties a ring held back by flow control lets the controller send
  // again: what the reader owes is paid before it.
  if (!comPort.rxOpen) PayPauses();
  uint8_t rx;
  if (linkStatus.lastRxWasCR) {
    rx = LF;
  } else {
    rx = ComReadByte();
    if (rx == LF) rx = 0;
  }
  linkStatus.lastRxWasCR = rx == CR;
  return rx;
}

bool RxDataWaiting() {
  return ComCharsWaiting() > 0 || linkStatus.lastRxWasCR;
}

// One wait until the next byte rather than steps of a millisecond: at the line rate a
// frame's bytes come about a millisecond apart, and each step would be a wakeup.
// The host's clock runs on while the machine does not (a terminal write that blocks, a
// stopped process), so a wait that outlasted the limit takes one more look at the line
// before it gives the frame up: what the line brought meanwhile continues it.
bool AwaitRxChar() {
  if (RxDataWaiting()) return true;  // the clock is read only for a byte not yet come
  const uint64_t giveUpUs = platform::NowUs() + uint64_t(FrameTimeLimitMs()) * 1000;
  do {
    const uint64_t now = platform::NowUs();
    if (now >= giveUpUs) {
      platform::Halt(0);
      return RxDataWaiting();
    }
    platform::Halt(unsigned((giveUpUs - now + 999) / 1000));
  } while (!RxDataWaiting());
  return true;
}

void DrainInput() {
  do {
    ReadRxChar();
    Pause();
    platform::console.textAttr = colours.receiveColour;
    if (!RxDataWaiting()) PayPauses();
  } while (RxDataWaiting());
}

// Bytes outside a frame carry nothing and are dropped as fast as they come.
void ReadHostFrames() {
  for (;;) {
    uint8_t rx;
    if (sohPending) {
      sohPending = false;
      rx = SOH;
    } else {
      if (!AwaitNextByte()) return;
      rx = ReadRxChar();
    }
    if (rx == SOH) {
      ReadFrame();
      if (MainLoopsTurn()) return;
    } else if (rx == ETB) {
      if (MainLoopsTurn()) return;
    } else if (!RxDataWaiting()) {
      return;
    }
  }
}

bool CollectFrameBody(int kind) {
  linkStatus.statusFrame.clear();
  linkStatus.linkMessage.clear();
  pacedBodyBytes = 0;
  uint8_t rx;
  Body got;
  while ((got = NextBodyByte(rx, true)) != Body::kLost) {
    const char c = char(got == Body::kEnd ? ETB : rx);
    linkStatus.statusFrame += c;
    if (kind == kMessageBody) linkStatus.linkMessage += c;
    if (got == Body::kEnd) break;
  }
  PayPauses();
  if (got == Body::kLost) return false;
  if (linkStatus.statusFrame.view().substr(0, 3) == "TLY") {
    Alert("SS");
    platform::Delay(100);
    Alert("SPP");
    linkStatus.maildropOn = true;
  } else if (kind == kAnswerBody) {
    TakeAnswer();
  }
  return true;
}

void PutReceivedChar(uint8_t ch) {
  if (ch == BS) {
    if (linkStatus.modeFamily == 'A') return;
    PaneWriteChar(BS);
    PaneWriteChar(' ');
    PaneWriteChar(BS);
  } else if (ch == TAB) {
    ReceivePaneTab();
  } else if (ch < 32 && ch != LF && ch != CR) {
    return;
  } else {
    PaneWriteChar(ch);
  }
  PassOnReceivedChar(ch);
}

void ResetReceivePath() {
  sohPending = false;
  pausesOwed = 0;
}
