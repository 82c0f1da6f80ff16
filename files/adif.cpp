// ADI records: each field is <NAME:LENGTH>DATA, the length counting the bytes of DATA.
// ADIF strings are ASCII 32 to 126, so any other byte of a call or a comment (code page
// 437 letters, control bytes) is written as '?', which keeps every length exact.
#include "files/adif.h"

#include <cstdio>

namespace {

inline constexpr std::string_view kAdifVersion = "3.1.4";
inline constexpr std::string_view kProgramId = "TELVARA";
inline constexpr std::string_view kProgramVersion = "1.15";

std::string AdifText(std::string_view text) {
  std::string ascii(text);
  for (char& c : ascii) {
    if (uint8_t(c) < 32 || uint8_t(c) > 126) c = '?';
  }
  return ascii;
}

std::string Field(std::string_view name, std::string_view data) {
  const std::string ascii = AdifText(data);
  return "<" + std::string(name) + ":" + std::to_string(ascii.size()) + ">" + ascii + " ";
}

std::string DateDigits(const platform::DosDate& d) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04u%02u%02u", unsigned(d.year), unsigned(d.month),
                unsigned(d.day));
  return digits;
}

std::string TimeDigits(const platform::DosTime& t) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02u%02u%02u", unsigned(t.hour), unsigned(t.minute),
                unsigned(t.second));
  return digits;
}

}  // namespace

std::string AdifHeader(const platform::UtcDateTime& created) {
  return "TELVARA " + std::string(kProgramVersion) + " logbook, ADIF export\r\n" +
         Field("ADIF_VER", kAdifVersion) + Field("PROGRAMID", kProgramId) +
         Field("PROGRAMVERSION", kProgramVersion) +
         Field("CREATED_TIMESTAMP", DateDigits(created.date) + " " + TimeDigits(created.time)) +
         "<EOH>\r\n";
}

std::string AdifRecord(const AdifContact& contact) {
  std::string record = contact.call.empty() ? "" : Field("CALL", contact.call);
  record += Field("QSO_DATE", DateDigits(contact.start.date)) +
            Field("TIME_ON", TimeDigits(contact.start.time)) +
            Field("QSO_DATE_OFF", DateDigits(contact.end.date)) +
            Field("TIME_OFF", TimeDigits(contact.end.time)) +
            Field("MODE", contact.modeFamily == 'A' ? "TOR" : "PAC");
  if (!contact.comment.empty()) record += Field("COMMENT", contact.comment);
  if (!contact.stationCall.empty()) record += Field("STATION_CALLSIGN", contact.stationCall);
  return record + "<EOR>\r\n";
}
