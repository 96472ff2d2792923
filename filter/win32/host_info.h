#pragma once
// The host queries through the platform: GetVersionExA and IP Helper.
#include "ports/host_info.h"

namespace vorna::win32 {

class Win32HostInfo final : public HostInfo {
 public:
  std::string machineAndUser() override;
  std::string GetOSVersion() override;
  HostAnswer GetIPAddress(Dialogs& dialogs) override;
  HostAnswer GetIPDNS(Dialogs& dialogs, const std::string& fallback) override;
};

}  // namespace vorna::win32
