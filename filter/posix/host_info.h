#pragma once
// Host information on Linux: no Windows version to report, no adapter address needed,
// and the DNS server from resolv.conf.
#include "fs/file_system.h"
#include "startup/host_info.h"

namespace vorna::posix {

class PosixHostInfo final : public startup::HostInfo {
 public:
  explicit PosixHostInfo(const fs::FileSystem& files) : files_(files) {}
  std::string machineAndUser() override;
  std::string GetOSVersion() override { return {}; }
  startup::HostAnswer GetIPAddress(Dialogs&) override { return std::string(); }
  // The first IPv4 nameserver of /etc/resolv.conf, else the fallback.
  startup::HostAnswer GetIPDNS(Dialogs& dialogs, const std::string& fallback) override;

 private:
  const fs::FileSystem& files_;
};

}  // namespace vorna::posix
