#pragma once
// The host queries through the platform: GetVersionExA and IP Helper.
#include "startup/host_info.h"

namespace vorna::win32 {

class Win32HostInfo final : public startup::HostInfo {
 public:
  std::string machineAndUser() override;
  std::string GetOSVersion() override;
  startup::HostAnswer GetIPAddress(Dialogs& dialogs) override;
  startup::HostAnswer GetIPDNS(Dialogs& dialogs, const std::string& fallback) override;
};

}  // namespace vorna::win32
