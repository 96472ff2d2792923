#pragma once
// Host information on Linux: no Windows version to report, no adapter address needed,
// and the DNS server from resolv.conf.
#include "fs/file_system.h"
#include "ports/host_info.h"

namespace vorna::posix {

class PosixHostInfo final : public HostInfo {
 public:
  explicit PosixHostInfo(const fs::FileSystem& files) : files_(files) {}
  std::string machineAndUser() override;
  std::string GetOSVersion() override { return {}; }
  HostAnswer GetIPAddress(Dialogs&) override { return std::string(); }
  // The first IPv4 nameserver of /etc/resolv.conf, else the fallback.
  HostAnswer GetIPDNS(Dialogs& dialogs, const std::string& fallback) override;

 private:
  const fs::FileSystem& files_;
};

}  // namespace vorna::posix
