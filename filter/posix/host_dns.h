#pragma once
// The DNS server of a Linux host: the first "nameserver" line of a resolv.conf text.
#include <string>
#include <string_view>

namespace vorna::posix {

std::string firstNameserver(std::string_view resolvConf);

}  // namespace vorna::posix
