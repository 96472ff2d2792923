#pragma once
// The formats of what start-up learns about the host: the operating system's
// description, the machine's IPv4 address, the client identifier. The queries are the
// platform's (the HostInfo port, ports/host_info.h).
#include <string>
#include <string_view>

namespace vorna::startup {

// "Windows NT, 5.1, 2600": platform name, major (one leading blank), minor, build (one
// leading blank). Platforms 0, 1, 2 have names; others are written as their number.
std::string osDescription(unsigned platformId, unsigned major, unsigned minor, unsigned build);

// The address text of an IP Helper string with everything but digits and "." removed.
std::string digitsAndDots(std::string_view text);

// Four decimal numbers 0 to 255 joined by ".", the only form the host's answers may take.
bool isDottedQuad(std::string_view text);

// The client identifier of the version check: ten decimal digits, zero-padded, the same
// at every start on one machine for one user (a hash of their names, not the names).
std::string clientIdentifier(std::string_view machineAndUser);

}  // namespace vorna::startup
