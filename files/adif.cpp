// ADI records: each field is <NAME:LENGTH>DATA, the length counting the bytes of DATA.
// ADIF strings are ASCII 32 to 126, so any other byte of a call or a comment (code page
// 437 letters, control bytes) is written as '?', which keeps every length exact.
#include "files/adif.h"

#include <array>
#include <cinttypes>
#include <cstdio>

namespace {

inline constexpr std::string_view kAdifVersion = "3.1.4";
inline constexpr std::string_view kProgramId = "TELVARA";
inline constexpr std::string_view kProgramVersion = "1.15";

struct Band {
  std::string_view name;
  uint64_t lowestHz, highestHz;
};

inline constexpr uint64_t kHzPerKHz = 1000;
inline constexpr uint64_t kHzPerMHz = 1'000'000;
inline constexpr uint64_t kHzPerGHz = 1'000'000'000;

// ADIF's band enumeration, lowest first.
inline constexpr std::array kBands{
    Band{"2190m", 135'700, 137'800},
    Band{"630m", 472 * kHzPerKHz, 479 * kHzPerKHz},
    Band{"560m", 501 * kHzPerKHz, 504 * kHzPerKHz},
    Band{"160m", 1'800 * kHzPerKHz, 2'000 * kHzPerKHz},
    Band{"80m", 3'500 * kHzPerKHz, 4'000 * kHzPerKHz},
    Band{"60m", 5'060 * kHzPerKHz, 5'450 * kHzPerKHz},
    Band{"40m", 7'000 * kHzPerKHz, 7'300 * kHzPerKHz},
    Band{"30m", 10'100 * kHzPerKHz, 10'150 * kHzPerKHz},
    Band{"20m", 14'000 * kHzPerKHz, 14'350 * kHzPerKHz},
    Band{"17m", 18'068 * kHzPerKHz, 18'168 * kHzPerKHz},
    Band{"15m", 21'000 * kHzPerKHz, 21'450 * kHzPerKHz},
    Band{"12m", 24'890 * kHzPerKHz, 24'990 * kHzPerKHz},
    Band{"10m", 28'000 * kHzPerKHz, 29'700 * kHzPerKHz},
    Band{"8m", 40 * kHzPerMHz, 45 * kHzPerMHz},
    Band{"6m", 50 * kHzPerMHz, 54 * kHzPerMHz},
    Band{"5m", 54 * kHzPerMHz + 1, 69'900 * kHzPerKHz},
    Band{"4m", 70 * kHzPerMHz, 71 * kHzPerMHz},
    Band{"2m", 144 * kHzPerMHz, 148 * kHzPerMHz},
    Band{"1.25m", 222 * kHzPerMHz, 225 * kHzPerMHz},
    Band{"70cm", 420 * kHzPerMHz, 450 * kHzPerMHz},
    Band{"33cm", 902 * kHzPerMHz, 928 * kHzPerMHz},
    Band{"23cm", 1'240 * kHzPerMHz, 1'300 * kHzPerMHz},
    Band{"13cm", 2'300 * kHzPerMHz, 2'450 * kHzPerMHz},
    Band{"9cm", 3'300 * kHzPerMHz, 3'500 * kHzPerMHz},
    Band{"6cm", 5'650 * kHzPerMHz, 5'925 * kHzPerMHz},
    Band{"3cm", 10 * kHzPerGHz, 10'500 * kHzPerMHz},
    Band{"1.25cm", 24 * kHzPerGHz, 24'250 * kHzPerMHz},
    Band{"6mm", 47 * kHzPerGHz, 47'200 * kHzPerMHz},
    Band{"4mm", 75'500 * kHzPerMHz, 81 * kHzPerGHz},
    Band{"2.5mm", 119'980 * kHzPerMHz, 123 * kHzPerGHz},
    Band{"2mm", 134 * kHzPerGHz, 149 * kHzPerGHz},
    Band{"1mm", 241 * kHzPerGHz, 250 * kHzPerGHz},
    Band{"submm", 300 * kHzPerGHz, 7'500 * kHzPerGHz},
};

// MHz with six decimals, every Hz of the rig's reading.
std::string MegaHertz(uint64_t hz) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%" PRIu64 ".%06" PRIu64, hz / kHzPerMHz, hz % kHzPerMHz);
  return digits;
}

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
  if (contact.frequencyHz != 0) {
    const std::string_view band = AdifBand(contact.frequencyHz);
    if (!band.empty()) record += Field("BAND", band);
    record += Field("FREQ", MegaHertz(contact.frequencyHz));
  }
  if (!contact.comment.empty()) record += Field("COMMENT", contact.comment);
  if (!contact.stationCall.empty()) record += Field("STATION_CALLSIGN", contact.stationCall);
  return record + "<EOR>\r\n";
}

std::string_view AdifBand(uint64_t frequencyHz) {
  for (const Band& band : kBands) {
    if (frequencyHz >= band.lowestHz && frequencyHz <= band.highestHz) return band.name;
  }
  return {};
}
