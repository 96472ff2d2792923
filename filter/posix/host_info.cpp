/*
 * Answers the host queries on Linux: the identifier seed from the host name and the numeric user
 * id, as in "box\1000", and the DNS server from /etc/resolv.conf, with the caller's fallback when
 * the file cannot be read or lists no IPv4 server.
 */
#include "posix/host_info.h"

#include <unistd.h>

#include "posix/host_dns.h"

namespace vorna::posix {

std::string PosixHostInfo::machineAndUser() {
  char host[256] = {};
  // One byte is left free, so a truncated name still ends in the zeroed NUL.
  gethostname(host, sizeof host - 1);
  return std::string(host) + "\\" + std::to_string(getuid());
}

HostAnswer PosixHostInfo::GetIPDNS(Dialogs&, const std::string& fallback) {
  if (const auto conf = files_.readAll("/etc/resolv.conf")) {
    if (auto server = firstIpv4Nameserver(*conf); !server.empty()) return server;
  }
  return fallback;
}

}  // namespace vorna::posix
