// Every command frame is answered with its mnemonic and an error byte, 00h when taken.
// A query answers with its value instead, always printable, and "OP" with the status:
// so only "OP" is decoded, and a control byte in the third place is a refusal.
#include "link/command_answers.h"

#include <array>

#include "base/ascii.h"
#include "link/link_state.h"
#include "link/receive_path.h"
#include "link/status_decoder.h"
#include "platform/pc/machine.h"
#include "platform/pc/timer.h"
#include "screen/message_window.h"

namespace {

uint32_t answersTaken = 0;

struct Reason {
  uint8_t error;
  std::string_view words;
};
constexpr std::array kReasons{
    Reason{0x01, "bad argument"},
    Reason{0x06, "not a call sign"},
    Reason{0x07, "unknown command"},
    Reason{0x09, "not while connected"},
};

struct CommandName {
  std::string_view mnemonic;
  std::string_view words;
};
constexpr std::array kCommandNames{
    CommandName{"PG", "PACTOR call"},    CommandName{"AC", "AMTOR call"},
    CommandName{"PN", "PACTOR listen"},  CommandName{"AL", "AMTOR listen"},
    CommandName{"Pt", "PACTOR"},         CommandName{"AM", "AMTOR"},
    CommandName{"PD", "PACTOR unproto"}, CommandName{"FE", "AMTOR FEC"},
    CommandName{"ML", "MYCALL"},         CommandName{"MG", "MYSELCAL"},
    CommandName{"TL", "maildrop"},       CommandName{"HP", "HPOLL"},
};

Text CommandWords(std::string_view mnemonic) {
  for (const CommandName& name : kCommandNames) {
    if (name.mnemonic == mnemonic) return name.words;
  }
  return mnemonic;
}

void ShowRefusal(std::string_view mnemonic, uint8_t error) {
  ShowMessage("PK-232 refused: " + CommandWords(mnemonic) + ", " + RefusalReason(error), 'y');
  // AMTOR FEC is taken for started when it is sent; refused, the link is as it was.
  if (mnemonic == "FE" && linkStatus.linkState == LinkState::kUnproto) {
    linkStatus.linkState = LinkState::kStandby;
  }
}

}  // namespace

Text RefusalReason(uint8_t error) {
  for (const Reason& reason : kReasons) {
    if (reason.error == error) return reason.words;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text words = "error ";
  words += kHex[error >> 4];
  words += kHex[error & 0x0F];
  return words + 'h';
}

void TakeAnswer() {
  ++answersTaken;
  const std::string_view body = linkStatus.statusFrame.view();
  if (body.starts_with("OP")) {
    if (body.size() > 5) DecodeStatus();
    return;
  }
  if (body.size() == 4 && body[3] == char(ETB) && body[2] != 0 && uint8_t(body[2]) < ' ') {
    ShowRefusal(body.substr(0, 2), uint8_t(body[2]));
  }
}

bool AwaitAnswer(unsigned ms) {
  const uint32_t before = answersTaken;
  const uint64_t end = platform::NowMs() + ms;
  while (answersTaken == before) {
    const uint64_t now = platform::NowMs();
    if (RxDataWaiting()) {
      ReadHostFrames();
    } else if (now >= end) {
      return false;
    } else {
      platform::Halt(unsigned(end - now));
    }
  }
  return true;
}
