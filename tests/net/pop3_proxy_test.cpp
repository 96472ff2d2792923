/*
 * Drives the POP3 proxy end to end over loopback sockets and checks what clients, servers and the
 * reported events see. ProxyFixture builds an account table, points the blocklist service at a
 * scripted UDP responder, records every proxy event into counters and vectors, then starts
 * listening and runs the io_context on its own engine thread. Tests build their scripted servers
 * on the same io_context before calling start, then talk to the proxy from the test thread through
 * blocking clients. Anything that touches the proxy directly while the engine runs is posted to
 * io, and reports written on the engine thread are read under reportsMutex or through atomics.
 */
#include <gtest/gtest.h>

#include <mutex>

#include <array>
#include <atomic>
#include <future>
#include <thread>

#include "net/blocklist_service.h"
#include "net/control_client.h"
#include "net/pop3_proxy.h"
#include "activity/socket_state.h"
#include "support/blocklist_server.h"
#include "support/fakes.h"
#include "support/pop3_client.h"
#include "support/pop3_test_server.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;

// Builds a minimal message whose lines end in CRLF; for example, mail("Offer", "cheap viagra") is
// 23 + 16 + 2 + 12 + 2 = 55 bytes.
std::string mail(const std::string& subject, const std::string& body) {
  return "From: <a@example.org>\r\nSubject: " + subject + "\r\n\r\n" + body + "\r\n";
}

// The proxy on an engine thread, in front of scripted POP3 servers, with a scripted DNS
// server that lists nothing.
class ProxyFixture : public ::testing::Test {
 protected:
  // Must run once per test, after the servers, limits and proxyAddresses are set, because all
  // three are read here. Account n's port is 7500 + n + portOffset and the control port is 7000 +
  // portOffset, so distinct offsets keep the tests' ports apart.
  void start(std::vector<std::uint16_t> serverPorts, int portOffset, std::vector<settings::Security> securities = {},
             std::string server = "127.0.0.1") {
    offset = portOffset;
    settings::AccountTable accounts;
    // Accounts are numbered from 1 through ++NumAccount. A zero port leaves the server name empty,
    // which gives an account with no server, and any account past the end of securities gets
    // Security::None.
    for (std::size_t i = 0; i < serverPorts.size(); ++i) {
      const auto port = serverPorts[i];
      auto& account = accounts[++accounts.NumAccount];
      account = {"00000000", "me@example.org", port ? server : "", std::to_string(port), "",
                 i < securities.size() ? securities[i] : settings::Security::None};
    }
    service.setServer("127.0.0.1", dnsServer.port());
    net::ProxyEvents events;
    // The handlers run on the engine thread, so the counters they bump are atomics that the test
    // thread can read without locking.
    events.controlCommand = [this] { controlCommands++; };
    events.endKeepingAccounts = [this] { endCommands++; };
    events.error = [this](const settings::ErrorInfo&, const std::string& routine) {
      lastRoutine = routine;
      errors++;
    };
    events.verdict = [this](int, const analysis::Verdict&) { onVerdict(); };
    events.tagged = [this](int account, const proxy::TaggedMessage& note) {
      std::lock_guard lock(reportsMutex);
      taggedNotes.push_back({account, note});
    };
    events.fetchEnded = [this](int account, const proxy::FetchReport& report) {
      std::lock_guard lock(reportsMutex);
      fetches.push_back({account, report});
    };
    events.logOnly = [this](const settings::ErrorInfo& error, const std::string&) {
      lastLogged = error.description;
      logged++;
    };
    // proxy is assigned before listen, so when listen throws, the test can still ask it for socket
    // states.
    proxy = std::make_unique<net::Pop3Proxy>(io, service, events);
    proxy->setSessionLimits(limits);
    proxy->setSafeAddresses(proxyAddresses);
    proxy->listen(accounts, offset, static_cast<std::uint16_t>(7000 + offset));
    // Runs only if listen returned; when listen throws, engine stays unjoinable and TearDown skips
    // the join.
    engine = std::thread([this] { io.run(); });
  }
  void TearDown() override {
    // Stopping first makes io.run return even though the work guard is still alive, so the join
    // cannot hang.
    io.stop();
    if (engine.joinable()) engine.join();
  }
  // For example, with offset 20800, account 1 is on 28301.
  std::uint16_t accountPort(int n) const { return static_cast<std::uint16_t>(7500 + n + offset); }

  asio::io_context io;
  // Keeps io.run from returning on the engine thread while no handler is pending, for instance
  // between sessions.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  RecordingDialogs dialogs;
  net::DnsClient dns{io, dialogs};
  net::BlocklistService service{io, dns, [](const analysis::BlocklistRow&) {}};
  // Lists 192.0.2.66 on every list, nothing else.
  UdpResponder dnsServer{io, blocklistScript([](const std::string& name) {
                           if (name.starts_with("66.2.0.192.")) return BlocklistAnswer{BlocklistAnswer::Kind::Address};
                           return BlocklistAnswer{};
                         })};
  std::vector<std::unique_ptr<Pop3TestServer>> servers;
  std::unique_ptr<net::Pop3Proxy> proxy;
  std::thread engine;
  int offset = 0;
  std::atomic<int> controlCommands{0};
  std::atomic<int> endCommands{0};
  std::atomic<int> errors{0};
  std::string lastRoutine;  // written on the engine thread before errors counts it
  std::atomic<int> logged{0};  // lines for the log alone
  std::string lastLogged;
  // Called on the engine thread for each verdict; a test may replace it before any session starts,
  // and a throw from it goes through the proxy's own error path.
  std::function<void()> onVerdict = [] {};
  std::vector<std::string> proxyAddresses;
  proxy::SessionLimits limits;
  // What the status at a glance is told, written on the engine thread.
  std::mutex reportsMutex;
  std::vector<std::pair<int, proxy::TaggedMessage>> taggedNotes;
  std::vector<std::pair<int, proxy::FetchReport>> fetches;
  // The fetch reports once `count` have come (the client may see its session end first).
  std::vector<std::pair<int, proxy::FetchReport>> fetchesWhenThere(std::size_t count) {
    // Polls for up to 200 × 10 ms, about two seconds, and then returns whatever has arrived, so a
    // missing report fails the size check and does not hang the test.
    for (int wait = 0; wait < 200; ++wait) {
      {
        std::lock_guard lock(reportsMutex);
        if (fetches.size() >= count) return fetches;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(reportsMutex);
    return fetches;
  }
};

// Opens a session on the account's port and logs in.
std::unique_ptr<Pop3Client> loggedIn(std::uint16_t port) {
  // Each call opens a new session, so every caller gets its own server connection behind the
  // proxy.
  auto client = std::make_unique<Pop3Client>(port);
  // The test server's greeting arrives unchanged through the proxy.
  EXPECT_EQ(client->line(), "+OK test server ready\r\n");
  EXPECT_EQ(client->command("USER me"), "+OK\r\n");
  EXPECT_EQ(client->command("PASS pw"), "+OK\r\n");
  return client;
}

TEST_F(ProxyFixture, CleanMessageArrivesByteForByteWhateverTheChunks) {
  const std::string message = mail("Hello", "no relays here\r\nline two");
  // Server i sends in pieces of pieces[i], so account n (1 to 3) covers one-byte, seven-byte and
  // whole-message chunks.
  const std::size_t pieces[] = {1, 7, 1000};
  std::vector<std::uint16_t> ports;
  for (auto piece : pieces) {
    servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{message}, piece));
    ports.push_back(servers.back()->port());
  }
  start(ports, 20000);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(pieces[n - 1]);
    auto client = loggedIn(accountPort(n));
    EXPECT_EQ(client->retrieve(1), Pop3TestServer::retrReply(message));
    EXPECT_EQ(client->command("QUIT"), "+OK bye\r\n");
    // After QUIT, the proxy closes the client's side as well.
    EXPECT_TRUE(client->closedByPeer());
  }
}

// An account that asks for TLS is never served in the clear: when TLS cannot be had,
// the client's first line is "-ERR" naming the server and why, the log has one line,
// and no command of the client reaches the server.
TEST_F(ProxyFixture, AnAccountThatWantsTlsIsNeverServedInTheClear) {
  struct Case {
    const char* security;
    const char* reason;  // how the client's line goes on after "-ERR 127.0.0.1: "
  };
  // Case n belongs to account n, in the same order as the securities given to start.
  const Case cases[] = {
      {"tls", "TLS "},                              // a plain server: no TLS negotiation can succeed
      {"starttls", "the server refuses STLS"},
      {"ssl", "the account's Security is not none, auto, tls or starttls"},
  };
  for (int n = 1; n <= 3; ++n) {
    servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("Hello", "x")}));
  }
  start({servers[0]->port(), servers[1]->port(), servers[2]->port()}, 21600,
        {settings::Security::Tls, settings::Security::StartTls, settings::Security::Invalid});
  for (int n = 1; n <= 3; ++n) {
    const auto& c = cases[n - 1];
    SCOPED_TRACE(c.security);
    Pop3Client client(accountPort(n));
    // Both commands go out at once, so any command that got through to the server would show up in
    // received().
    client.send("USER me\r\nPASS secret\r\n");
    const auto line = client.line();
    EXPECT_TRUE(line.starts_with(std::string("-ERR 127.0.0.1: ") + c.reason)) << line;
    EXPECT_TRUE(client.closedByPeer());
    for (const auto& received : servers[static_cast<std::size_t>(n - 1)]->received()) {
      // Only the starttls account gets as far as sending STLS; a server that has heard nothing
      // passes the loop trivially.
      EXPECT_EQ(received, "STLS") << "only STLS may reach the server";
    }
  }
  // One error event for each of the three accounts, and none more.
  EXPECT_EQ(errors, 3);
}

TEST_F(ProxyFixture, SpamIsTaggedAndErrorRepliesPassAtOnce) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("Offer", "cheap viagra")}, 5));
  start({servers[0]->port()}, 20100);
  auto client = loggedIn(accountPort(1));
  // The octet count stays 55, the server's count for the untagged message, even though the subject
  // prefix and the reason line make the reply longer.
  EXPECT_EQ(client->retrieve(1),
            "+OK 55 octets\r\nFrom: <a@example.org>\r\nSubject: VORNA: Offer\r\n\r\ncheap viagra\r\n"
            "Motivo Scarto: KeyWord   \r\n.\r\n");
  // A reply that starts with -ERR is passed on without waiting for any judgement.
  EXPECT_EQ(client->retrieve(9), "-ERR no such message\r\n");
  EXPECT_EQ(client->command("STAT"), "+OK 1 0\r\n");
}

// Messages larger than the part held in memory go on in a temporary file and are released
// from it byte for byte; a keyword near the end, far inside the file, still makes spam.
TEST_F(ProxyFixture, LargeMessagesGoOnInAFileAndArriveByteForByte) {
  std::string body;
  while (body.size() < (3u << 20)) body += "a line of a large message\r\n..a stuffed dot\r\n";
  const auto clean = mail("Large", body), spam = mail("Large", body + "viagra");
  // 60,000-byte pieces spread each message over many reads.
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{clean, spam}, 60'000));
  start({servers[0]->port()}, 21700);
  auto client = loggedIn(accountPort(1));
  EXPECT_EQ(client->retrieve(1), Pop3TestServer::retrReply(clean));
  auto tagged = Pop3TestServer::retrReply(spam);
  // The literal "Subject: " is 9 characters; it is swapped for the tagged subject prefix.
  tagged.replace(tagged.find("Subject: "), 9, "Subject: VORNA: ");
  // The reason line goes just before the final ".\r\n", its last 3 bytes.
  tagged.insert(tagged.size() - 3, "Motivo Scarto: KeyWord   \r\n");
  EXPECT_EQ(client->retrieve(2), tagged);
  EXPECT_EQ(client->command("QUIT"), "+OK bye\r\n");
}

// The budget for held messages goes back whichever way a session ends; a message larger
// than the budget goes on in its file and arrives byte for byte.
TEST_F(ProxyFixture, HeldMemoryGoesBackWheneverASessionEnds) {
  std::string body;
  while (body.size() < (3u << 20)) body += "a line of a large message\r\n";
  const auto large = mail("Large", body);
  // In small pieces, so that the message is still arriving when a side leaves.
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{large}, 4 * 1024));
  // 1 MiB, well under the 3 MiB message, so the message has to go on in its file.
  limits.heldMemoryBytes = 1 << 20;
  start({servers[0]->port()}, 21800);
  const auto holding = [this] {
    // Waits up to 1000 × 5 ms for part of the message to be held in memory, so the side that
    // leaves does so mid-transfer.
    for (int i = 0; i < 1000 && proxy->heldInMemory() == 0; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_GT(proxy->heldInMemory(), 0u) << "a message is held";
  };
  struct Case {
    const char* name;
    std::function<void(Pop3Client&)> end;
  };
  const Case cases[] = {
      {"the client quits after the message",
       [&](Pop3Client& c) {
         EXPECT_EQ(c.retrieve(1), Pop3TestServer::retrReply(large));
         EXPECT_EQ(c.command("QUIT"), "+OK bye\r\n");
       }},
      {"the client leaves while the message arrives",
       [&](Pop3Client& c) {
         c.send("RETR 1\r\n");
         holding();
       }},
      {"the server leaves while the message arrives",
       [&](Pop3Client& c) {
         c.send("RETR 1\r\n");
         holding();
         // DROP is a command to the test server telling it to close its connection, which ends the
         // session from the server's side.
         c.send("DROP\r\n");
         EXPECT_TRUE(c.closedByPeer());
       }},
      {"a reset ends the session",
       [&](Pop3Client& c) {
         c.send("RETR 1\r\n");
         holding();
         // endSessions is posted because the proxy is only touched from the engine thread while io
         // runs.
         asio::post(io, [this] { proxy->endSessions(); });
         EXPECT_TRUE(c.closedByPeer());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The client is a temporary, so it closes as soon as this statement ends; that is how the
    // second case leaves mid-message.
    c.end(*loggedIn(accountPort(1)));
    // Up to 2000 × 5 ms for the session and its held bytes to go away before the budget is
    // checked.
    for (int i = 0; i < 2000 && (proxy->activeSessions() > 0 || proxy->heldInMemory() > 0); ++i) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(proxy->heldInMemory(), 0u);
  }
}

TEST_F(ProxyFixture, AccountsFetchedAtOnceNeverExchangeMessages) {
  constexpr int kAccounts = 4;
  std::vector<std::uint16_t> ports;
  std::vector<std::string> messages;
  for (int n = 1; n <= kAccounts; ++n) {
    // Each account's body has its own length (20001 to 20004) and fill letter ('b' to 'e'), so a
    // message delivered to the wrong account never compares equal.
    messages.push_back(mail("Account " + std::to_string(n), std::string(20000 + n, static_cast<char>('a' + n))));
    servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{messages.back()}, 1500));
    ports.push_back(servers.back()->port());
  }
  start(ports, 20200);
  std::vector<std::thread> clients;
  std::atomic<int> right{0};
  for (int n = 1; n <= kAccounts; ++n) {
    // Four threads, one per account, each log in and retrieve five times in a row while the others
    // run, for 20 retrievals in all.
    clients.emplace_back([&, n] {
      for (int round = 0; round < 5; ++round) {
        auto client = loggedIn(accountPort(n));
        if (client->retrieve(1) == Pop3TestServer::retrReply(messages[static_cast<std::size_t>(n - 1)])) ++right;
        client->command("QUIT");
      }
    });
  }
  for (auto& c : clients) c.join();
  EXPECT_EQ(right, kAccounts * 5);
}

TEST_F(ProxyFixture, UnreachableOrMissingServerClosesTheClient) {
  std::uint16_t closedPort = 0;
  {
    // Binding port 0 takes a free port, and the acceptor closes at the end of the block, so
    // nothing is likely to listen there afterwards.
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  // Account 1 points at the closed port; account 2 has port 0 and so no server name at all.
  start({closedPort, 0}, 20300);
  for (int n = 1; n <= 2; ++n) {
    Pop3Client client(accountPort(n));
    EXPECT_TRUE(client.closedByPeer()) << "account " << n;
  }
}

// Every session that asked for the server tells how its fetch went, and each tagged
// message leaves its note: what the tray tip and the main window show.
TEST_F(ProxyFixture, FetchesAndTaggedMessagesAreReported) {
  std::uint16_t closedPort = 0;
  {
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  servers.push_back(std::make_unique<Pop3TestServer>(
      io, std::vector<std::string>{mail("Offer", "cheap viagra"), mail("Hello", "see you")}));
  // Account 2 points at a port nobody listens on, so its session produces the NotConnected report.
  start({servers[0]->port(), closedPort}, 22400);
  {
    auto client = loggedIn(accountPort(1));
    // The replies are not checked here; only the reports they cause are.
    client->retrieve(1);
    client->retrieve(2);
    EXPECT_EQ(client->command("QUIT"), "+OK bye\r\n");
  }
  // The client can see QUIT answered before the proxy reports the fetch, so the test waits for the
  // report.
  const auto done = fetchesWhenThere(1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].first, 1);
  EXPECT_EQ(done[0].second.result, proxy::FetchResult::Done);
  EXPECT_EQ(done[0].second.judged, 2);
  EXPECT_EQ(done[0].second.tagged, 1);
  {
    std::lock_guard lock(reportsMutex);
    ASSERT_EQ(taggedNotes.size(), 1u);
    EXPECT_EQ(taggedNotes[0].second.sender, "a@example.org");
    EXPECT_EQ(taggedNotes[0].second.subject, "Offer");
    EXPECT_EQ(taggedNotes[0].second.reason, "KeyWord   ");
  }

  Pop3Client unreachable(accountPort(2));
  EXPECT_TRUE(unreachable.closedByPeer());
  // Reports pile up across the test, so the second report is at index 1 and the third at index 2.
  const auto notReached = fetchesWhenThere(2);
  ASSERT_EQ(notReached.size(), 2u);
  EXPECT_EQ(notReached[1].first, 2);
  EXPECT_EQ(notReached[1].second.result, proxy::FetchResult::NotConnected);
  EXPECT_FALSE(notReached[1].second.detail.empty()) << "the system says why";

  auto dropped = loggedIn(accountPort(1));
  // The server closes in the middle of a logged-in session, which the report gives as Interrupted
  // with the detail below.
  dropped->send("DROP\r\n");
  EXPECT_TRUE(dropped->closedByPeer());
  const auto interrupted = fetchesWhenThere(3);
  ASSERT_EQ(interrupted.size(), 3u);
  EXPECT_EQ(interrupted[2].second.result, proxy::FetchResult::Interrupted);
  EXPECT_EQ(interrupted[2].second.detail, "the server closed the connection");
}

TEST_F(ProxyFixture, ServerDroppingTheLineEndsTheSession) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({servers[0]->port()}, 20400);
  auto client = loggedIn(accountPort(1));
  client->send("DROP\r\n");
  EXPECT_TRUE(client->closedByPeer());
  // A new session on the same port right after the drop shows the listener was not taken down with
  // the old session.
  auto again = loggedIn(accountPort(1));
  EXPECT_EQ(again->command("STAT"), "+OK 1 0\r\n") << "the port serves the next session at once";
}

TEST_F(ProxyFixture, ResetEndsSessionsAndStatesFollowThem) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({servers[0]->port()}, 20600);
  // Runs task on the engine thread and blocks for its result; capturing by reference is fine
  // because get() does not return until the posted lambda has run.
  auto onEngine = [this](auto task) {
    std::promise<decltype(task())> done;
    asio::post(io, [&] { done.set_value(task()); });
    return done.get_future().get();
  };
  auto states = [&] { return onEngine([this] { return proxy->socketStates(); }); };
  EXPECT_EQ(states().accounts, std::vector<int>{activity::kListening});
  auto client = loggedIn(accountPort(1));
  // While a client is logged in, the account socket and the upstream both read as connected, and
  // the control port keeps listening.
  const auto during = states();
  EXPECT_EQ(during.accounts, std::vector<int>{activity::kConnected});
  EXPECT_EQ(during.upstream, activity::kConnected);
  EXPECT_EQ(during.control, activity::kListening);
  onEngine([this] {
    proxy->endSessions();
    return 0;
  });
  EXPECT_TRUE(client->closedByPeer());
  EXPECT_EQ(states().accounts, std::vector<int>{activity::kListening});
  // After the reset the account goes back to listening, while the upstream closes.
  EXPECT_EQ(states().upstream, activity::kClosed);
  EXPECT_EQ(loggedIn(accountPort(1))->command("STAT"), "+OK 1 0\r\n");
}

TEST_F(ProxyFixture, SilentServerHoldsOnlyItsOwnSession) {
  // An upstream that accepts and never says a word.
  asio::ip::tcp::acceptor silent(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  asio::ip::tcp::socket held(io);
  // The accepted socket is kept in held and never written to, so the proxy waits for a greeting
  // that does not come.
  silent.async_accept(held, [](std::error_code) {});
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({silent.local_endpoint().port(), servers[0]->port()}, 20700);
  {
    Pop3Client waiting(accountPort(1));
    auto other = loggedIn(accountPort(2));
    EXPECT_EQ(other->command("STAT"), "+OK 1 0\r\n") << "the other account is served meanwhile";
    EXPECT_EQ(other->command("QUIT"), "+OK bye\r\n");
  }  // the waiting client gives up
  // Up to 2000 × 10 ms for the abandoned session to end.
  for (int i = 0; i < 2000 && proxy->activeSessions() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(proxy->activeSessions(), 0u) << "a client that leaves ends its session";
}

TEST_F(ProxyFixture, ControlCommandOnlyWhenItsTextArrives) {
  start({}, 20500);
  struct Case {
    std::vector<std::string> writes;
    // Both counters build up over the cases and are never reset, so each value is the running
    // total: the fifth case takes commands to 1, the split case takes it to 2, and later cases
    // that must be ignored leave it at 2.
    int commands;  // control commands seen after this connection
    int ends = 0;  // end commands that keep the accounts, seen after it
  };
  const Case cases[] = {
      {{"hello"}, 0},
      {{"##FBCGL####HMIVKU###DBWPZNKDP###"}, 0},  // one '#' short
      {{"###FBCGL####HMIVKU###DBWPZNKDP##"}, 0},  // its last '#' missing
      {{"###FBCGL####HMIVKU"}, 0},                // a prefix, then the sender stops
      {{"xx###FBCGL####HMIVKU###DBWPZNKDP###yy"}, 1},
      {{"###FBCGL####HMI", "VKU###DBWPZNKDP###"}, 2},  // split over two segments
      // What a web page can make the browser send: ignored, whatever the body or URL holds.
      {{"POST / HTTP/1.1\r\nHost: 127.0.0.1:7000\r\nContent-Type: text/plain\r\nContent-Length: 33\r\n\r\n"
        "###FBCGL####HMIVKU###DBWPZNKDP###"},
       2},
      {{"POST /", " HTTP/1.1\r\nContent-Length: 33\r\n\r\n", "###FBCGL####HMIVKU###DBWPZNKDP###"}, 2},
      {{"GET /###FBCGL####HMIVKU###DBWPZNKDP###", " HTTP/1.1\r\n\r\n"}, 2},
      {{"GET /" + std::string(5000, 'a') + "###FBCGL####HMIVKU###DBWPZNKDP###"}, 2},
      {{"###VORNA####END####KEEP####ACCOUNTS###\r\n"}, 2, 1},
      {{"###VORNA####END####", "KEEP####ACCOUNTS###"}, 2, 2},  // split over two segments
      {{"###VORNA####END####KEEP####ACCOUNTS##"}, 2, 2},       // its last '#' missing
      // Both: the accounts are given back.
      {{"###VORNA####END####KEEP####ACCOUNTS######FBCGL####HMIVKU###DBWPZNKDP###"}, 3, 2},
  };
  for (const auto& c : cases) {
    asio::io_context local;
    asio::ip::tcp::socket socket(local);
    // Every case opens a new connection to the control port, 7000 + offset.
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<std::uint16_t>(7000 + offset)});
    std::error_code ignored;  // the filter may close at once what it ignores
    for (const auto& text : c.writes) {
      asio::write(socket, asio::buffer(text), ignored);
      // The pauses make each string arrive as a separate segment, which tests matching across
      // reads.
      std::this_thread::sleep_for(20ms);
    }
    // Closing the sending side shows the filter the end of input, so a prefix with nothing after
    // it is judged and the connection closed.
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    char byte;
    std::error_code closed;
    socket.read_some(asio::buffer(&byte, 1), closed);  // the filter closes the connection
    // A reset is accepted too, since the filter may close while unread bytes are still pending.
    EXPECT_TRUE(closed == asio::error::eof || closed == asio::error::connection_reset) << c.writes.front() << closed.message();
    EXPECT_EQ(controlCommands, c.commands) << c.writes.front();
    EXPECT_EQ(endCommands, c.ends) << c.writes.front();
  }
  EXPECT_EQ(errors, 0);
}

TEST_F(ProxyFixture, ControlClientEndsTheFilterKeepingTheAccounts) {
  start({}, 20580);
  const auto port = static_cast<std::uint16_t>(7000 + offset);
  // sendControlText returns whether the text was delivered within the time limit; the proxy counts
  // it as an end command.
  EXPECT_TRUE(net::sendControlText(port, net::kEndKeepingAccountsCommand, 1s));
  EXPECT_EQ(endCommands, 1);
  EXPECT_EQ(controlCommands, 0) << "the accounts are not given back";
  // Nothing listens on port + 1, so the send fails within 300 ms.
  EXPECT_FALSE(net::sendControlText(static_cast<std::uint16_t>(port + 1), net::kControlCommand, 300ms))
      << "nobody listens there";
}

TEST_F(ProxyFixture, SilentControlConnectionIsClosedAfterTheTimeLimit) {
  start({}, 20550);
  asio::io_context local;
  asio::ip::tcp::socket socket(local);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<std::uint16_t>(7000 + offset)});
  char byte;
  std::error_code closed;
  // Nothing is sent, so only the filter's time limit can end this read; an orderly close gives
  // eof.
  socket.read_some(asio::buffer(&byte, 1), closed);  // blocks until the filter closes it
  EXPECT_EQ(closed, asio::error::eof);
  EXPECT_EQ(controlCommands, 0);
}

TEST_F(ProxyFixture, PipelinedRetrievesAreEachJudged) {
  const std::string clean = mail("Hello", "fine"), spam = mail("Offer", "cheap viagra");
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{clean, spam}, 3));
  start({servers[0]->port()}, 20900);
  auto client = loggedIn(accountPort(1));
  // Three pipelined commands in a single write, one in lower case; each retrieve is judged
  // separately and the replies come back in order.
  client->send("RETR 1\r\nretr 2\r\nQUIT\r\n");  // one write
  EXPECT_EQ(client->readAll(),
            Pop3TestServer::retrReply(clean) +
                "+OK 55 octets\r\nFrom: <a@example.org>\r\nSubject: VORNA: Offer\r\n\r\ncheap viagra\r\n"
                "Motivo Scarto: KeyWord   \r\n.\r\n+OK bye\r\n");
}

TEST_F(ProxyFixture, ExceptionInOneSessionEndsOnlyThatSession) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({servers[0]->port()}, 21000);
  std::atomic<bool> thrown{false};
  // exchange makes the throw happen only on the first verdict; later sessions judge normally.
  onVerdict = [&] {
    if (!thrown.exchange(true)) throw std::runtime_error("fault in one session");
  };
  auto first = loggedIn(accountPort(1));
  first->send("RETR 1\r\n");
  EXPECT_TRUE(first->closedByPeer());
  EXPECT_EQ(errors, 1);
  // The routine text passed to the error event carries the exception's message.
  EXPECT_EQ(lastRoutine, "WSKP_Error 51 fault in one session WSKP_DataArrival = WSKO(Indice).SendData DatiRicevuti");
  auto second = loggedIn(accountPort(1));
  EXPECT_EQ(second->retrieve(1), Pop3TestServer::retrReply(mail("x", "y"))) << "the port and the engine serve on";
  // The second client is still connected, so exactly one session should remain once the faulty one
  // is cleaned up.
  for (int i = 0; i < 2000 && proxy->activeSessions() > 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(proxy->activeSessions(), 1u) << "the faulty session is gone";
}

// A client that does not read: the proxy stops reading the server instead of holding
// the whole reply.
TEST_F(ProxyFixture, SlowClientHoldsTheServerBack) {
  constexpr std::size_t kReplySize = 96u << 20;
  asio::ip::tcp::acceptor upstream(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  std::atomic<std::size_t> written{0};
  std::thread server([&] {
    asio::io_context own;
    asio::ip::tcp::socket socket(own);
    upstream.accept(socket);
    asio::write(socket, asio::buffer(std::string("+OK ready\r\n")));
    asio::streambuf command;
    asio::read_until(socket, command, "\r\n");
    const std::string lines = [] {
      std::string text;
      while (text.size() < (64u << 10)) text += "1 1234\r\n";
      return text;
    }();
    asio::write(socket, asio::buffer(std::string("+OK\r\n")));
    // written counts the bytes handed to the socket; the blocking writes stall once the proxy
    // stops reading, which freezes the counter.
    for (written = 0; written < kReplySize; written += lines.size()) asio::write(socket, asio::buffer(lines));
    asio::write(socket, asio::buffer(std::string(".\r\n")));
  });
  start({upstream.local_endpoint().port()}, 21100);
  Pop3Client client(accountPort(1));
  EXPECT_EQ(client.line(), "+OK ready\r\n");
  client.send("LIST\r\n");
  std::size_t seen = 0;
  // Polls up to 50 × 20 ms, stopping when the count is nonzero and unchanged between two polls.
  for (int i = 0; i < 50; ++i) {  // until the server stops getting rid of its data
    std::this_thread::sleep_for(20ms);
    if (written == seen && seen > 0) break;
    seen = written;
  }
  // Under 32 MiB of the 96 MiB reply.
  EXPECT_LT(written, kReplySize / 3) << "the proxy kept reading while the client did not";
  // Reading now releases the back-pressure, so the server finishes and the whole reply arrives.
  const auto reply = client.readUntilEndLine();
  server.join();
  // 5 bytes for "+OK\r\n", the body lines and 3 bytes for ".\r\n"; nothing is added or lost.
  EXPECT_EQ(reply.size(), 5 + written + 3);
  EXPECT_TRUE(reply.ends_with("1 1234\r\n.\r\n"));
}

TEST_F(ProxyFixture, PortsListenOnLoopbackOnly) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({servers[0]->port()}, 21200);
  for (const auto port : {accountPort(1), static_cast<std::uint16_t>(7000 + offset)}) {
    asio::io_context local;
    asio::ip::tcp::socket socket(local);
    std::error_code refused;
    socket.connect({asio::ip::make_address_v4("127.0.0.2"), port}, refused);
    EXPECT_EQ(refused, asio::error::connection_refused) << "port " << port;
  }
}

TEST_F(ProxyFixture, SafeSenderWithAListedRelayArrivesByteForByte) {
  const std::string relayed = "Received: from spammy [192.0.2.66]\r\nFrom: Friend <friend@example.org>\r\n"
                              "Subject: Hi\r\n\r\nsee you\r\n";
  const std::string stranger = "Received: from spammy [192.0.2.66]\r\nFrom: <other@example.org>\r\n"
                               "Subject: Hi\r\n\r\nsee you\r\n";
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{relayed, stranger}));
  // Compared against the From address, so only the first message's sender counts as safe.
  proxyAddresses = {"friend@example.org"};
  start({servers[0]->port()}, 21300);
  auto client = loggedIn(accountPort(1));
  EXPECT_EQ(client->retrieve(1), Pop3TestServer::retrReply(relayed));
  // The reported 87 octets are the untagged message's length: 36 + 27 + 13 + 2 + 9.
  EXPECT_EQ(client->retrieve(2),
            "+OK 87 octets\r\nReceived: from spammy [192.0.2.66]\r\nFrom: <other@example.org>\r\n"
            "Subject: VORNA: Hi\r\n\r\nsee you\r\nMotivo Scarto: SpamList 192.0.2.66\r\n.\r\n")
      << "the same relay without the safe sender is tagged";
}

// The server closes right after the end line while the message is being analysed.
TEST_F(ProxyFixture, MessageUnderAnalysisIsReleasedWhenTheServerCloses) {
  asio::ip::tcp::acceptor upstream(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  // A clean message, so the client should get exactly these bytes with no reason line added.
  const std::string reply = "+OK\r\nSubject: late\r\n\r\nbody\r\n.\r\n";
  std::thread server([&] {
    asio::io_context own;
    asio::ip::tcp::socket socket(own);
    upstream.accept(socket);
    asio::write(socket, asio::buffer("+OK ready\r\n" + std::string()));
    asio::streambuf command;
    asio::read_until(socket, command, "\r\n");
    asio::write(socket, asio::buffer(reply));
    // Closing right after the end line races the analysis of the message.
    socket.close();
  });
  start({upstream.local_endpoint().port()}, 21400);
  Pop3Client client(accountPort(1));
  EXPECT_EQ(client.line(), "+OK ready\r\n");
  client.send("RETR 1\r\n");
  EXPECT_EQ(client.readAll(), reply);
  server.join();
}

TEST_F(ProxyFixture, ListenersFollowAChangedAccountTable) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("one", "1")}));
  // Two messages, so a STAT of "+OK 2 0" shows that the second server answered.
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("two", "2"), mail("two", "2")}));
  start({servers[0]->port()}, 21500);
  auto onEngine = [this](auto task) {
    std::promise<void> done;
    asio::post(io, [&] {
      task();
      done.set_value();
    });
    done.get_future().get();
  };
  auto table = [](std::vector<std::uint16_t> ports) {
    settings::AccountTable accounts;
    for (auto port : ports) accounts[++accounts.NumAccount] = {"00000000", "me@example.org", "127.0.0.1", std::to_string(port), ""};
    return accounts;
  };
  auto during = loggedIn(accountPort(1));
  // Changing the table runs on the engine thread, while the session opened before the change stays
  // open.
  onEngine([&] { proxy->updateAccounts(table({servers[0]->port(), servers[1]->port()})); });
  EXPECT_EQ(during->command("STAT"), "+OK 1 0\r\n") << "a session on an unchanged account goes on";
  EXPECT_EQ(loggedIn(accountPort(2))->command("STAT"), "+OK 2 0\r\n") << "the new account is served at once";

  onEngine([&] { proxy->updateAccounts(table({servers[1]->port()})); });
  // The existing session still talks to the first server, which has one message.
  EXPECT_EQ(during->command("STAT"), "+OK 1 0\r\n") << "its server changed, the session keeps the one it has";
  EXPECT_EQ(loggedIn(accountPort(1))->command("STAT"), "+OK 2 0\r\n") << "a new session goes to the new server";
  asio::io_context local;
  asio::ip::tcp::socket removed(local);
  std::error_code refused;
  removed.connect({asio::ip::make_address_v4("127.0.0.1"), accountPort(2)}, refused);
  EXPECT_EQ(refused, asio::error::connection_refused) << "a removed account's port no longer listens";
}

TEST_F(ProxyFixture, BusyPortIsReportedAndTheOtherPortsStillOpen) {
  // Takes 7501 + 20800 = 28301, account 1's own port, before the proxy tries to bind it.
  asio::ip::tcp::acceptor busy(io, {asio::ip::make_address_v4("127.0.0.1"), 7501 + 20800});
  try {
    // Port 1 is never contacted; only the listening matters here.
    start({1, 1}, 20800);
    FAIL() << "a busy account port must be an error";
  } catch (const net::ListenError& error) {
    EXPECT_EQ(std::string(error.what()), "Local port 28301 cannot be opened: the port is already in use");
    EXPECT_EQ(error.code(), asio::error::address_in_use);
  }
  // Called from the test thread because listen threw before the engine thread started.
  const auto states = proxy->socketStates();
  // The busy account reads as closed while the second account and the control port still listen.
  EXPECT_EQ(states.accounts, (std::vector<int>{activity::kClosed, activity::kListening}));
  EXPECT_EQ(states.control, activity::kListening);
}

// An account whose server is the filter's own port: one "-ERR" and one log line, and no
// connection to itself (each would open the next, without end).
TEST_F(ProxyFixture, AccountPointingAtTheFilterItselfIsRefusedOnce) {
  // Account 1 points at 7501 + 21800 = 29301, its own port, and account 2 at 7000 + 21800 = 28800,
  // the control port, both under the name localhost.
  start({static_cast<std::uint16_t>(7501 + 21800), static_cast<std::uint16_t>(7000 + 21800)}, 21800, {}, "localhost");
  for (int n = 1; n <= 2; ++n) {
    Pop3Client client(accountPort(n));
    const auto line = client.line();
    EXPECT_EQ(line, "-ERR localhost: this is VORNA's own port " + std::to_string(n == 1 ? 29301 : 28800) +
                        " on this computer, not the provider's POP3 server\r\n");
    EXPECT_TRUE(client.closedByPeer());
    // Up to 200 × 10 ms; any session opened on the proxy itself would keep activeSessions above
    // zero.
    for (int i = 0; i < 200 && proxy->activeSessions() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(proxy->activeSessions(), 0u) << "no session was opened on the filter by itself";
  }
  // One log-only line for each account.
  EXPECT_EQ(logged, 2);
  EXPECT_EQ(errors, 0) << "a log line, no box: the user was told when the account was entered";
}

// A web page can make the browser send an HTTP request to an account port. It is closed
// at once, before any connection to the server; and no account takes more than eight
// sessions at once.
TEST_F(ProxyFixture, WebPageRequestsNeverReachTheServer) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({servers[0]->port()}, 21900);
  for (const auto& request : {std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 9\r\n\r\nUSER me\r\n"),
                              std::string("GET /?USER%20me HTTP/1.1\r\n\r\n")}) {
    Pop3Client page(accountPort(1));
    page.send(request);
    // The proxy writes nothing back and closes, so readAll returns an empty string.
    EXPECT_EQ(page.readAll(), "") << "closed without a word: " << request;
  }
  // Gives a late connection to the server time to show up before connections() is checked.
  std::this_thread::sleep_for(300ms);  // longer than the wait for a client's first words
  EXPECT_EQ(servers[0]->connections(), 0u);
  EXPECT_TRUE(servers[0]->received().empty());

  std::vector<std::unique_ptr<Pop3Client>> clients;
  // Fills every allowed place on account 1 with a logged-in client.
  for (int i = 0; i < net::kMostSessionsPerAccount; ++i) clients.push_back(loggedIn(accountPort(1)));
  Pop3Client ninth(accountPort(1));
  EXPECT_EQ(ninth.line(), "-ERR too many connections to this account at once\r\n");
  EXPECT_TRUE(ninth.closedByPeer());
  EXPECT_EQ(clients.back()->command("STAT"), "+OK 1 0\r\n") << "the eight go on";
  // The refused client never caused a server connection, so the count matches the limit.
  EXPECT_EQ(servers[0]->connections(), static_cast<std::size_t>(net::kMostSessionsPerAccount));
  // Closing all the clients frees their places; the loop waits up to two seconds for the sessions
  // to end.
  clients.clear();
  for (int i = 0; i < 200 && proxy->activeSessions() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(loggedIn(accountPort(1))->command("STAT"), "+OK 1 0\r\n") << "a place freed is taken again";
}

// A request that comes after the wait for first words, while the server has not yet
// greeted: the connection to the server was made, but nothing is sent on it.
TEST_F(ProxyFixture, LateWebPageRequestReachesNothingOnTheServer) {
  // An upstream that accepts, never greets, and keeps what it hears until the end.
  struct Silent {
    // Held in a shared_ptr so the pending handlers keep it alive until the read chain ends.
    explicit Silent(asio::io_context& io) : acceptor(io, {asio::ip::make_address_v4("127.0.0.1"), 0}), socket(io) {}
    asio::ip::tcp::acceptor acceptor;
    asio::ip::tcp::socket socket;
    std::array<char, 4096> buffer{};
    std::string heard;
    std::promise<void> accepted, ended;
    void read(const std::shared_ptr<Silent>& self) {
      socket.async_read_some(asio::buffer(buffer), [self](std::error_code error, std::size_t n) {
        // Bytes that come with the final error are kept too, so heard holds everything the server
        // received.
        self->heard.append(self->buffer.data(), n);
        if (error) return self->ended.set_value();
        self->read(self);
      });
    }
  };
  auto silent = std::make_shared<Silent>(io);
  silent->acceptor.async_accept(silent->socket, [silent](std::error_code error) {
    if (error) return;
    silent->accepted.set_value();
    silent->read(silent);
  });
  auto accepted = silent->accepted.get_future();
  auto ended = silent->ended.get_future();
  start({silent->acceptor.local_endpoint().port()}, 22100);
  Pop3Client page(accountPort(1));
  // The accept shows that the proxy connected to the server after the wait for the client's first
  // words.
  ASSERT_EQ(accepted.wait_for(5s), std::future_status::ready) << "connected after the silence";
  page.send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 9\r\n\r\nUSER me\r\n");
  // Waits for the proxy to close its server connection, which ends the read chain.
  ASSERT_EQ(ended.wait_for(5s), std::future_status::ready) << "the server's connection closed";
  EXPECT_EQ(silent->heard, "") << "nothing was sent to the server";
  EXPECT_EQ(page.readAll(), "") << "closed without a word";
}

// The proxy's own answers (STLS) to a client that never reads do not pile up: the proxy
// stops reading the client instead.
TEST_F(ProxyFixture, ClientThatNeverReadsIsNoLongerRead) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("x", "y")}));
  start({servers[0]->port()}, 22200);
  constexpr std::size_t kLimit = 48u << 20;
  asio::io_context local;
  asio::ip::tcp::socket socket(local);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), accountPort(1)});
  // Non-blocking, so write_some returns would_block once the proxy stops taking bytes, and the
  // loop does not hang.
  socket.non_blocking(true);
  std::string lines;
  for (int i = 0; i < 10000; ++i) lines += "STLS\r\n";
  std::size_t written = 0, at = 0;
  // Writes while the proxy takes the bytes, until it has taken none for half a second.
  for (auto idle = std::chrono::steady_clock::now(); written < kLimit;) {
    std::error_code error;
    const auto n = socket.write_some(asio::buffer(lines.data() + at, lines.size() - at), error);
    if (n > 0) {
      written += n;
      // at wraps around so the same buffer of STLS lines is sent again and again.
      at = (at + n) % lines.size();
      idle = std::chrono::steady_clock::now();
      continue;
    }
    // Any error other than would_block, such as the proxy closing, fails the test at once.
    ASSERT_EQ(error, asio::error::would_block) << error.message();
    if (std::chrono::steady_clock::now() - idle > 500ms) break;
    std::this_thread::sleep_for(5ms);
  }
  // Under 24 MiB of the 48 MiB cap.
  EXPECT_LT(written, kLimit / 2) << "the proxy kept reading a client that never read";
}

// An automatic account asks for the capabilities first; a server without STLS is served
// plain, as before.
TEST_F(ProxyFixture, AutoAccountWithoutStlsOnTheServerIsServedPlain) {
  servers.push_back(std::make_unique<Pop3TestServer>(io, std::vector<std::string>{mail("Hello", "x")}));
  start({servers[0]->port()}, 22300, {settings::Security::Auto});
  auto client = loggedIn(accountPort(1));
  EXPECT_EQ(client->retrieve(1), Pop3TestServer::retrReply(mail("Hello", "x")));
  EXPECT_EQ(client->command("QUIT"), "+OK bye\r\n");
  // CAPA comes first and then the client's commands pass unchanged, with no STLS, since the server
  // offers none.
  EXPECT_EQ(servers[0]->received(), (std::vector<std::string>{"CAPA", "USER me", "PASS pw", "RETR 1", "QUIT"}));
  EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace vorna::testing
