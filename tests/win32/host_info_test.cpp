#include <gtest/gtest.h>

#include "startup/host_info.h"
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
  ASSERT_TRUE(dns);
  EXPECT_TRUE(startup::isDottedQuad(*dns)) << *dns;
  const auto address = host.GetIPAddress(dialogs);
  ASSERT_TRUE(address);
  EXPECT_TRUE(address->empty() || startup::isDottedQuad(*address)) << *address;
  EXPECT_TRUE(dialogs.shown.empty() || dialogs.shown[0].text.rfind("GetAdaptersInfo", 0) == 0);
}

}  // namespace
}  // namespace vorna::testing
