#pragma once
// The DNS server of a Linux host, from a resolv.conf text. The DNS client speaks IPv4
// only, so a "nameserver" line with an IPv6 address is passed over.
#include <string>
#include <string_view>

namespace vorna::posix {

// The address of the first "nameserver" line that holds a dotted IPv4 address, or
// empty text when none does.
std::string firstIpv4Nameserver(std::string_view resolvConf);

}  // namespace vorna::posix
