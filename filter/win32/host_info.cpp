// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include "win32/host_info.h"

#include <optional>
#include <vector>

#include "startup/host_info.h"

namespace vorna::win32 {
namespace {

constexpr DWORD kBufferTooSmall = ERROR_BUFFER_OVERFLOW;  // 111

void englishBox(Dialogs& dialogs, const std::string& text) {
  dialogs.show({text, "VORNA", Buttons::Ok, BoxIcon::None});
}

// The two calls of an IP Helper query: the first asks for the size, the second fills a
// buffer of that size. A failed sizing call is shown, a failed second call only when
// asked; nothing comes back when either call fails.
template <typename Query>
std::optional<std::vector<unsigned char>> ipHelperQuery(Query query, const std::string& name, Dialogs& dialogs,
                                                        bool showSecondFailure) {
  ULONG size = 0;
  const DWORD sizing = query(nullptr, &size);
  if (sizing != ERROR_SUCCESS && sizing != kBufferTooSmall) {
    englishBox(dialogs, name + " sizing failed with error " + std::to_string(sizing));
    return std::nullopt;
  }
  std::vector<unsigned char> buffer(size);
  const DWORD result = query(buffer.data(), &size);
  if (result != ERROR_SUCCESS) {
    if (showSecondFailure) englishBox(dialogs, name + " failed with error " + std::to_string(result));
    return std::nullopt;
  }
  return buffer;
}

// An address the host gave that is not an IPv4 address raises the query's error.
HostAnswer checkedAddress(const std::string& text) {
  if (text.empty() || startup::isDottedQuad(text)) return text;
  return std::nullopt;
}

}  // namespace

std::string Win32HostInfo::machineAndUser() {
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD computerLength = sizeof computer;
  GetComputerNameA(computer, &computerLength);
  char user[257] = {};
  DWORD userLength = sizeof user;
  GetUserNameA(user, &userLength);
  return std::string(computer) + "\\" + user;
}

std::string Win32HostInfo::GetOSVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = 148;  // sizeof(OSVERSIONINFOA)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return {};
#pragma GCC diagnostic pop
  return startup::osDescription(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

HostAnswer Win32HostInfo::GetIPAddress(Dialogs& dialogs) {
  auto buffer = ipHelperQuery(
      [](unsigned char* data, ULONG* size) { return GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(data), size); },
      "GetAdaptersInfo", dialogs, true);
  if (!buffer) return std::string();
  std::string last;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer->data()); adapter != nullptr; adapter = adapter->Next) {
    last = adapter->IpAddressList.IpAddress.String;
  }
  return checkedAddress(startup::digitsAndDots(last));
}

HostAnswer Win32HostInfo::GetIPDNS(Dialogs& dialogs, const std::string& fallback) {
  auto buffer = ipHelperQuery(
      [](unsigned char* data, ULONG* size) { return GetNetworkParams(reinterpret_cast<FIXED_INFO*>(data), size); },
      "GetNetworkParams", dialogs, false);
  if (!buffer) return std::string();
  const auto* params = reinterpret_cast<const FIXED_INFO*>(buffer->data());
  const auto server = startup::digitsAndDots(params->DnsServerList.IpAddress.String);
  return server.empty() ? fallback : checkedAddress(server);
}

}  // namespace vorna::win32
