#pragma once
// The 16 DNS blocklists, in the order they are asked, and the names asked of them.
#include <array>
#include <string>
#include <string_view>

#include "dns/answer.h"

namespace vorna::analysis {

inline constexpr std::size_t kBlocklistCount = 16;

// Zone suffixes, each with its leading "." (RFC 5782 2.1: reversed address + zone).
inline constexpr std::array<std::string_view, kBlocklistCount> kBlocklistZones = {
    ".l1.spews.dnsbl.sorbs.net",                  // SPEWS level 1, served by SORBS
    ".l2.spews.dnsbl.sorbs.net",                  // SPEWS level 2, served by SORBS
    ".sbl.spamhaus.org",                          // Spamhaus SBL
    ".cbl.abuseat.org",                           // CBL
    ".unconfirmed.dsbl.org",                      // DSBL, unconfirmed
    ".list.dsbl.org",                             // DSBL, main list
    ".relays.ordb.org",                           // ORDB open relays
    ".blackholes.mail-abuse.org",                 // MAPS RBL
    ".dnsbl.njabl.org",                           // NJABL
    ".dnsbl.sorbs.net",                           // SORBS aggregate
    ".dynablock.easynet.nl",                      // Easynet dynablock
    ".korea.services.net",                        // Korean address space
    ".bl.spamcop.net",                            // SpamCop
    ".combined-HIB.dnsiplists.completewhois.com", // CompleteWhois hijacked blocks
    ".dnsbl.ahbl.org",                            // AHBL
    ".blacklist.spambag.org",                     // Spambag
};

// The name asked of list n (0-based) for an address: its reversal and the zone.
std::string blocklistQueryName(std::string_view address, std::size_t list);

// The name a working list never lists (RFC 5782 5: 127.0.0.1 must not be listed).
std::string guardQueryName(std::size_t list);

// An answer that lists the address: an address whose dotted form holds "127.0.0"
// anywhere.
bool isListedAnswer(const dns::Answer& answer);

}  // namespace vorna::analysis
