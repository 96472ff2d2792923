/*
 * Runs net::VersionClient against a ScriptedVersionServer on the loopback address, with a fresh
 * io_context for each case. It checks the exchange kind, the newest versions and the result code
 * read from each reply shape, then the time limit, refused connections and parseVersionServer.
 * check drives the loop only until the outcome callback runs, and it times the whole check. A
 * failed or unreachable check is expected to give 99.99.99 for both versions and result code "1".
 */
#include "net/version_client.h"

#include <gtest/gtest.h>

#include <optional>

#include "activity/socket_state.h"
#include "support/version_server.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;
using version::Exchange;

// The request the server must receive is "1|" followed by these three fields joined by "|".
const version::Request kRequest{"0123456789", "1.1.61", "1.1.61"};

struct Result {
  version::CheckOutcome outcome;
  std::chrono::steady_clock::duration took;
};

Result check(asio::io_context& io, net::VersionClient& client, std::uint16_t port,
             std::chrono::milliseconds limit = 2s) {
  std::optional<version::CheckOutcome> outcome;
  const auto start = std::chrono::steady_clock::now();
  client.check({"127.0.0.1", port}, kRequest, [&](const auto& o) { outcome = o; }, limit);
  // restart lets the same io_context run again after an earlier check left it stopped.
  io.restart();
  // run_one_for returns 0 when nothing ran for 5 s or no work is left, so a client that never
  // calls back ends this loop with no outcome instead of hanging.
  while (!outcome && io.run_one_for(5s) > 0) {
  }
  EXPECT_TRUE(outcome.has_value()) << "no outcome";
  // A missing outcome falls back to a default CheckOutcome after the failure above has been
  // recorded.
  return {outcome.value_or(version::CheckOutcome{}), std::chrono::steady_clock::now() - start};
}

// A port nobody listens on: one that was just bound and let go.
std::uint16_t closedPort(asio::io_context& io) {
  // Port 0 lets the system pick a free port; the acceptor closes when probe goes out of scope, so
  // a connection to that port is refused.
  asio::ip::tcp::acceptor probe(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

TEST(VersionClient, ReadsEachServerBehaviourAsTheCheckSays) {
  struct Case {
    const char* name;
    VersionServerScript script;
    Exchange exchange;
    const char* program;
    const char* data;
    const char* result;
  };
  const Case cases[] = {
      {"newer program", {{"1|1.1.62|1.1.61\r\n"}}, Exchange::Answered, "1.1.62", "1.1.61", "0"},
      {"newer data", {{"1|1.1.61|1.1.62"}}, Exchange::Answered, "1.1.61", "1.1.62", "0"},
      {"both newer", {{"1|2.0.0|2.0.0\r\n"}}, Exchange::Answered, "2.0.0", "2.0.0", "0"},
      {"equal", {{"1|1.1.61|1.1.61\r\n"}}, Exchange::Answered, "1.1.61", "1.1.61", "0"},
      {"older", {{"1|1.0.20|1.0.0\r\n"}}, Exchange::Answered, "1.0.20", "1.0.0", "0"},
      {"no information", {{"1|99.99.99|99.99.99\r\n"}}, Exchange::Answered, "99.99.99", "99.99.99", "1"},
      {"reply in two pieces", {{"1|1.1.", "62|1.1.61\r\n"}, 100ms}, Exchange::Answered, "1.1.62", "1.1.61", "0"},
      {"short reply", {{"1|1.1.62\r\n"}}, Exchange::Failed, "99.99.99", "99.99.99", "1"},
      {"garbage", {{"SSH-2.0-OpenSSH_9.2\r\n"}}, Exchange::Failed, "99.99.99", "99.99.99", "1"},
      {"closes without a reply", {{}}, Exchange::Failed, "99.99.99", "99.99.99", "1"},
      {"endless line", {{std::string(1000, '1')}, 0ms, false}, Exchange::Failed, "99.99.99", "99.99.99", "1"},
      // The shapes servers send, read as soon as they are whole while the connection
      // stays open.
      {"LF alone", {{"1|1.1.62|1.1.61\n"}, 0ms, false}, Exchange::Answered, "1.1.62", "1.1.61", "0"},
      {"trailing blanks", {{"1|1.1.62|1.1.61  \r\n"}, 0ms, false}, Exchange::Answered, "1.1.62", "1.1.61", "0"},
      {"LF in a piece of its own", {{"1|1.1.62|1.1.61 ", "\n"}, 50ms, false}, Exchange::Answered, "1.1.62",
       "1.1.61", "0"},
      {"no end of line, then the close", {{"1|1.1.62|1.1.61 "}}, Exchange::Answered, "1.1.62", "1.1.61", "0"},
  };
  for (const auto& c : cases) {
    asio::io_context io;
    ScriptedVersionServer server(io, c.script);
    net::VersionClient client(io);
    // The limit is 20 s and the check below allows 10 s, so every case must end by reading the
    // reply or by the server's close, not by the limit.
    const auto result = check(io, client, server.port(), 20s);
    EXPECT_LT(result.took, 10s) << c.name << ": not read before the time limit";
    EXPECT_EQ(result.outcome.exchange, c.exchange) << c.name;
    EXPECT_EQ(result.outcome.newest.program, c.program) << c.name;
    EXPECT_EQ(result.outcome.newest.data, c.data) << c.name;
    EXPECT_EQ(version::resultCode(result.outcome), c.result) << c.name;
    // Whatever the server answers, every case must have sent the same request.
    EXPECT_EQ(server.request(), "1|0123456789|1.1.61|1.1.61") << c.name;
  }
}

TEST(VersionClient, ASilentServerCostsTheTimeLimitAndIsAFailedCheck) {
  asio::io_context io;
  ScriptedVersionServer server(io, {{}, 0ms, false});
  net::VersionClient client(io);
  const auto result = check(io, client, server.port(), 300ms);
  EXPECT_EQ(result.outcome.exchange, Exchange::Failed);
  // The silent server keeps the connection open, so only the 300 ms limit ends the check.
  EXPECT_GE(result.took, 300ms) << "the time limit was waited for";
  EXPECT_EQ(client.stateCode(), activity::kError);
}

TEST(VersionClient, ARefusedConnectionIsAnUnreachableServer) {
  asio::io_context io;
  net::VersionClient client(io);
  const auto result = check(io, client, closedPort(io));
  EXPECT_EQ(result.outcome.exchange, Exchange::Unreachable);
  EXPECT_EQ(client.stateCode(), activity::kError);
}

TEST(VersionClient, ServerSettingIsAnAddressAndAPort) {
  const auto server = net::parseVersionServer("127.0.0.1:30000");
  ASSERT_TRUE(server);
  EXPECT_EQ(server->address, "127.0.0.1");
  EXPECT_EQ(server->port, 30000);
  // A missing or empty port, port 0, a port above 65535, a host name, a port with a letter in it
  // and an empty setting must all be refused.
  for (const char* bad : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "localhost:30000",
                          "127.0.0.1:30x00", ""}) {
    EXPECT_FALSE(net::parseVersionServer(bad)) << bad;
  }
}

}  // namespace
}  // namespace vorna::testing
