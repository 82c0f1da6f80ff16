// The logbook's contacts as ADIF records (ADI text form), for logging programs to
// import: "TELVARA.ADI" beside "TELVARA.LOG", times in UTC.
//
// PACTOR is the ADIF mode PAC and AMTOR the mode TOR. Their ADIF submodes name other
// variants (PAC2..PAC4 are PACTOR II to IV; AMTORFEC is the broadcast form, never a
// contact), so a contact made with the PK-232 carries no SUBMODE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/timer.h"

inline constexpr std::string_view kAdifFileName = "TELVARA.ADI";

struct AdifContact {
  std::string_view call;  // the partner's callsign; left out when not known
  char modeFamily;        // 'P' or 'A'
  platform::UtcDateTime start, end;
  std::string_view comment;      // left out when empty
  std::string_view stationCall;  // left out when empty
  uint64_t frequencyHz = 0;      // the rig's at the start; FREQ and BAND left out when 0
};

// The header that opens a new file, ended by <EOH> and CR LF.
std::string AdifHeader(const platform::UtcDateTime& created);
// One record, ended by <EOR> and CR LF.
std::string AdifRecord(const AdifContact& contact);
// The ADIF band that holds the frequency (its edges included), empty outside them all.
std::string_view AdifBand(uint64_t frequencyHz);
