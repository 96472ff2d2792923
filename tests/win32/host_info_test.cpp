#include <gtest/gtest.h>

#include "support/fakes.h"
#include "win32/host_info.h"

namespace vorna::testing {
namespace {

// The real queries (only read: nothing is sent to the DNS server they name).
TEST(Win32HostInfo, QueriesAnswerInTheirFormats) {
  win32::Win32HostInfo host;
  RecordingDialogs dialogs;
  EXPECT_EQ(host.GetOSVersion().substr(0, 10), "Windows NT");
  const auto dns = host.GetIPDNS(dialogs, "127.0.0.1");
  EXPECT_FALSE(dns.empty());
  EXPECT_EQ(dns.find_first_not_of("0123456789."), std::string::npos) << dns;
  const auto address = host.GetIPAddress(dialogs);
  EXPECT_EQ(address.find_first_not_of("0123456789."), std::string::npos) << address;
  EXPECT_TRUE(dialogs.shown.empty() || dialogs.shown[0].text.rfind("GetAdaptersInfo", 0) == 0);
}

}  // namespace
}  // namespace vorna::testing
