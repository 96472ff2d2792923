// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include "win32/host_info.h"

#include <vector>

namespace vorna::win32 {
namespace {

constexpr DWORD kBufferTooSmall = ERROR_BUFFER_OVERFLOW;  // 111

void englishBox(Dialogs& dialogs, const std::string& text) {
  dialogs.show({text, "VORNA", Buttons::Ok, BoxIcon::None});
}

}  // namespace

std::string Win32HostInfo::GetOSVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = 148;  // sizeof(OSVERSIONINFOA)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return {};
#pragma GCC diagnostic pop
  return startup::osDescription(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

std::string Win32HostInfo::GetIPAddress(Dialogs& dialogs) {
  ULONG size = 0;
  DWORD result = GetAdaptersInfo(nullptr, &size);
  if (result != ERROR_SUCCESS && result != kBufferTooSmall) {
    englishBox(dialogs, "GetAdaptersInfo sizing failed with error " + std::to_string(result));
    return {};
  }
  std::vector<unsigned char> buffer(size);
  auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  result = GetAdaptersInfo(adapters, &size);
  if (result != ERROR_SUCCESS) {
    englishBox(dialogs, "GetAdaptersInfo failed with error " + std::to_string(result));
    return {};
  }
  std::string last;
  for (auto* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
    last = adapter->IpAddressList.IpAddress.String;
  }
  return startup::digitsAndDots(last);
}

std::string Win32HostInfo::GetIPDNS(Dialogs& dialogs, const std::string& fallback) {
  ULONG size = 0;
  DWORD result = GetNetworkParams(nullptr, &size);
  if (result != ERROR_SUCCESS && result != kBufferTooSmall) {
    englishBox(dialogs, "GetNetworkParams sizing failed with error " + std::to_string(result));
    return {};
  }
  std::vector<unsigned char> buffer(size);
  auto* params = reinterpret_cast<FIXED_INFO*>(buffer.data());
  if (GetNetworkParams(params, &size) != ERROR_SUCCESS) return {};
  const auto server = startup::digitsAndDots(params->DnsServerList.IpAddress.String);
  return server.empty() ? fallback : server;
}

}  // namespace vorna::win32
