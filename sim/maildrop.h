// The controller's maildrop as the maildrop check shows it: a short listing of stored
// messages, each readable by number. The messages are dated relative to the clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pk232sim {

inline constexpr std::string_view kMaildropPrompt = "MDC (B,L,R n) >";

std::string MaildropListing(std::string_view ownCall, int64_t clockSeconds);
// The message's header and text, or an error line for a number not in the listing.
std::string MaildropMessage(std::string_view number, std::string_view ownCall,
                            int64_t clockSeconds);

}  // namespace pk232sim
