#pragma once
// The host as start-up asks it: the operating system's description, the machine's IPv4
// address and the DNS server. The formats of the answers are pure (startup/host_info.h);
// the queries are the platform's (win32/host_info, posix/host_info).
#include <optional>
#include <string>

#include "ports/dialogs.h"

namespace vorna {

// The answer of an address query: the text, or nothing when the query raised its error
// (the host answered with something that is not an IPv4 address). Start-up ignores that
// error for the machine's address and asks the user for the DNS server.
using HostAnswer = std::optional<std::string>;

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

}  // namespace vorna
