// The proxy in front of a server that offers STLS (tests/tls/tls_server.py, base port + 4),
// with the test CA trusted through CAFile: the password crosses only inside TLS.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "net/blocklist_service.h"
#include "net/pop3_proxy.h"
#include "support/fakes.h"
#include "support/pop3_client.h"

namespace vorna::net {
namespace {

using settings::Security;
constexpr int kOffset = 24000;  // ports 31000 and 31501 on, apart from every other test's
constexpr std::uint16_t kStlsServer = 4;  // tls_server.py: plain first, CAPA lists STLS

std::string serverFolder() {
  const char* folder = std::getenv("VORNA_TEST_TLS_DIR");
  return folder ? folder : "";
}
std::uint16_t basePort() {
  std::ifstream ready(serverFolder() + "/ready");
  int port = 0;
  ready >> port;
  return static_cast<std::uint16_t>(port);
}

class TlsProxy : public ::testing::Test {
 protected:
  // Accounts 1, 2, ... on the STLS server, under the given names and securities.
  void start(const std::vector<std::pair<std::string, Security>>& accounts) {
    ASSERT_NE(basePort(), 0) << "no port in " << serverFolder() << "/ready";
    settings::AccountTable table;
    for (const auto& [server, security] : accounts) {
      table[++table.NumAccount] = {"00000000", "me@example.org", server, std::to_string(basePort() + kStlsServer), "",
                                   security};
    }
    ProxyEvents events;
    events.error = [this](const settings::ErrorInfo&, const std::string& routine) {
      lastError = routine;
      ++errors;
    };
    proxy = std::make_unique<Pop3Proxy>(io, service, events);
    proxy->setCaFile(serverFolder() + "/certs/ca.pem");
    proxy->listen(table, kOffset, static_cast<std::uint16_t>(kControlPort + kOffset));
    engine = std::thread([this] { io.run(); });
  }
  void TearDown() override {
    io.stop();
    if (engine.joinable()) engine.join();
  }
  static std::uint16_t accountPort(int n) { return static_cast<std::uint16_t>(7500 + n + kOffset); }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  testing::RecordingDialogs dialogs;
  DnsClient dns{io, dialogs};
  BlocklistService service{io, dns, [](const analysis::BlocklistRow&) {}};
  std::unique_ptr<Pop3Proxy> proxy;
  std::thread engine;
  std::atomic<int> errors{0};
  std::string lastError;
};

// Automatic (the default of an account typed in) and STARTTLS alike take STLS; the server
// saw only CAPA and STLS in the clear. Its end without close_notify after the reply to
// QUIT is an ordinary end, no error.
TEST_F(TlsProxy, PasswordCrossesOnlyInsideTls) {
  start({{"localhost", Security::Auto}, {"localhost", Security::StartTls}});
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    testing::Pop3Client client(accountPort(n));
    EXPECT_EQ(client.line(), "+OK plain POP3 server\r\n");
    EXPECT_EQ(client.command("USER me"), "+OK\r\n");
    EXPECT_EQ(client.command("PASS secret"), "+OK\r\n");
    EXPECT_EQ(client.command("PLAIN"), n == 1 ? "+OK CAPA|STLS\r\n" : "+OK STLS\r\n") << "the lines sent in the clear";
    EXPECT_EQ(client.command("QUIT"), "+OK bye\r\n");
    EXPECT_TRUE(client.closedByPeer());
  }
  for (int i = 0; i < 200 && proxy->activeSessions() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(errors, 0) << lastError;
}

// The server offers STLS but its certificate is not for the name the account gives: the
// client gets one "-ERR" naming why, and nothing of it goes on in the clear.
TEST_F(TlsProxy, AutomaticAccountNeverFallsBackToPlain) {
  start({{"127.0.0.1", Security::Auto}});
  testing::Pop3Client client(accountPort(1));
  client.send("USER me\r\nPASS secret\r\n");
  const auto line = client.line();
  EXPECT_TRUE(line.starts_with("-ERR 127.0.0.1: certificate is for another server name")) << line;
  EXPECT_TRUE(client.closedByPeer());
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace vorna::net
