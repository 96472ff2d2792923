#pragma once
// The DNS blocklists: the sixteen built in, in the order they are asked, the zones a user
// may list instead, the names asked of them, and what their answers mean.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dns/answer.h"

namespace vorna::analysis {

inline constexpr std::size_t kBlocklistCount = 16;
// The most zones a user's list holds.
inline constexpr std::size_t kMostZones = 32;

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

// The sixteen as zone names, without their leading ".", in their order.
std::vector<std::string> builtInZones();

// Whether a zone is one of the sixteen (names compare without regard to letter case).
bool isBuiltInZone(std::string_view zone);

// The name a zone is kept under wherever its letter case must not matter: lower case.
std::string zoneKey(std::string_view zone);

// A zone name as typed, checked for DNS syntax (RFC 1035 2.3.1, RFC 2181 11): blanks
// around it and one leading and one trailing "." dropped; at least two labels of 1 to 63
// letters, digits, "-" or "_", not beginning or ending with "-"; short enough that a
// reversed address and the zone make a name of at most 253 characters. A key as first
// label (a subscriber's zone) is a label like any other. Nothing when it is no zone name.
std::optional<std::string> zoneNameOf(std::string_view typed);

// The name asked of a zone for an address: its reversal, ".", and the zone.
std::string zoneQueryName(std::string_view address, std::string_view zone);

// The name asked of list n (0-based) for an address: its reversal and the zone.
std::string blocklistQueryName(std::string_view address, std::size_t list);

// The name a working list never lists (RFC 5782 5: 127.0.0.1 must not be listed).
std::string guardQueryName(std::size_t list);
std::string guardQueryName(std::string_view zone);

// An answer that lists the address: an address whose dotted form holds "127.0.0"
// anywhere.
bool isListedAnswer(const dns::Answer& answer);

// A list's refusal to answer (too many queries, a public resolver, a bad key): an address
// in 127.255.255.0/24, whose last byte is the list's code. Nothing for any other answer.
std::optional<dns::Ipv4> refusalOf(const dns::Answer& answer);

// Whether a zone's answer lists the address: for the sixteen built-in zones the
// "127.0.0" test above; for any other zone an address in 127.0.0.0/8 that is no refusal.
bool listsAddress(const dns::Answer& answer, bool builtInZone);

}  // namespace vorna::analysis
