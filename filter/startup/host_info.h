#pragma once
// What start-up learns about the host: the operating system's description, the
// machine's IPv4 address and the DNS server. The formats are pure; the queries are the
// platform's (HostInfo).
#include <optional>
#include <string>
#include <string_view>

#include "ports/dialogs.h"

namespace vorna::startup {

// "Windows NT, 5.1, 2600": platform name, major (one leading blank), minor, build (one
// leading blank). Platforms 0, 1, 2 have names; others are written as their number.
std::string osDescription(unsigned platformId, unsigned major, unsigned minor, unsigned build);

// The address text of an IP Helper string with everything but digits and "." removed.
std::string digitsAndDots(std::string_view text);

// Four decimal numbers 0 to 255 joined by ".", the only form the host's answers may take.
bool isDottedQuad(std::string_view text);

// The answer of an address query: the text, or nothing when the query raised its error
// (the host answered with something that is not an IPv4 address). Start-up ignores that
// error for the machine's address and asks the user for the DNS server.
using HostAnswer = std::optional<std::string>;

// The client identifier of the version check: ten decimal digits, zero-padded, the same
// at every start on one machine for one user (a hash of their names, not the names).
std::string clientIdentifier(std::string_view machineAndUser);

class HostInfo {
 public:
  virtual ~HostInfo() = default;
  // The computer's and the user's names, as the seed of the client identifier.
  virtual std::string machineAndUser() = 0;
  // The description, or empty text when the query fails.
  virtual std::string GetOSVersion() = 0;
  // The address of the last adapter, or empty text (after an English box on failure).
  virtual HostAnswer GetIPAddress(Dialogs& dialogs) = 0;
  // The first DNS server, the fallback when the host lists none, or empty text.
  virtual HostAnswer GetIPDNS(Dialogs& dialogs, const std::string& fallback) = 0;
};

}  // namespace vorna::startup
