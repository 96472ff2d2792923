#include "posix/host_info.h"

#include "posix/host_dns.h"

namespace vorna::posix {

startup::HostAnswer PosixHostInfo::GetIPDNS(Dialogs&, const std::string& fallback) {
  if (const auto conf = files_.readAll("/etc/resolv.conf")) {
    if (auto server = firstNameserver(*conf); !server.empty()) return server;
  }
  return fallback;
}

}  // namespace vorna::posix
