#include "config/first_start.h"

#include <string>

#include "config/config_file.h"
#include "config/input_fields.h"
#include "config/settings.h"
#include "screen/centred_box.h"
#include "screen/primitives.h"

namespace {

inline constexpr uint8_t kColumn = 8;
inline constexpr uint8_t kHeadingRow = 11, kCallRow = 12, kSelcallRow = 13;
inline constexpr size_t kSelcallLength = 4;

std::string_view LongestPart(std::string_view call) {
  std::string_view longest;
  while (!call.empty()) {
    const size_t slash = call.find('/');
    const std::string_view part = call.substr(0, slash);
    if (part.size() > longest.size()) longest = part;
    call = slash == std::string_view::npos ? std::string_view() : call.substr(slash + 1);
  }
  return longest;
}

}  // namespace

Text SelcallFrom(std::string_view call) {
  std::string letters;
  for (char c : LongestPart(call)) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') letters += c;
  }
  if (letters.empty()) return {};
  while (letters.size() < kSelcallLength - 1) letters.insert(letters.begin(), letters[0]);
  return Text(letters.substr(0, 1) + letters.substr(letters.size() - (kSelcallLength - 1)));
}

void AskOwnCall() {
  OpenCentredBox();
  WriteAt(kColumn, kHeadingRow, colours.dialogColour, "No TELVARA.CFG yet: your station, please");
  AskText(kColumn, kCallRow, "Your Call ", settings.myCall);
  settings.myCall = inputFields.inputLine;
  if (settings.myCall.empty()) {
    CloseCentredBox();
    return;
  }
  AskText(kColumn, kSelcallRow, "Your Selcall ", SelcallFrom(settings.myCall));
  settings.mySelcall = inputFields.inputLine;
  CloseCentredBox();
  SaveConfiguration();
}
