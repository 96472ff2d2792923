/*
 * Drives startTls and UpstreamStream against the TLS test servers, one port per Server kind above
 * the base port read from the ready file. TlsClient owns an io_context and a TCP socket; open
 * connects and then negotiates. Every asynchronous handshake, read or write is driven to its end
 * by runUntil, because the handlers capture the caller's locals. The tests cover the failure kind
 * each refused server gives, a full exchange up to a clean end, a cut connection, close with
 * close_notify, and STLS after plain lines.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "net/upstream_stream.h"

namespace vorna::net {
namespace {

using namespace std::chrono_literals;

// The servers of tests/tls/tls_server.py, which CTest starts for these tests: their
// folder holds the certificates (certs/ca.pem is the test CA) and, in "ready", the first
// of their ports.
std::string serverFolder() {
  // An unset variable gives an empty folder, so the ready file is looked for at "/ready", basePort
  // reads 0, and connect reports that as a failure.
  const char* folder = std::getenv("VORNA_TEST_TLS_DIR");
  return folder ? folder : "";
}
std::string certificates() { return serverFolder() + "/certs"; }
std::uint16_t basePort() {
  std::ifstream ready(serverFolder() + "/ready");
  int port = 0;
  ready >> port;
  return static_cast<std::uint16_t>(port);
}

// Each value is added to the base port in connect, so the order of the enumerators must match the
// port order of the servers: Good is the base port itself and ForgedRoot is base + 6.
enum Server : std::uint16_t { Good, WrongName, Expired, UnknownRoot, PlainTcp, AsksForClientCertificate, ForgedRoot };

// "1234567\n" lines, as tls_server.py sends them.
std::string payload(int lines) {
  std::string text;
  char line[16];
  for (int i = 0; i < lines; ++i) {
    // Seven zero-padded digits and a newline make eight bytes a line, so 131072 lines are 1048576
    // bytes, the megabyte the BIG test expects.
    std::snprintf(line, sizeof line, "%07d\n", i);
    text += line;
  }
  return text;
}

struct Received {
  std::string data;
  std::error_code error;
};

class TlsClient {
 public:
  // Connects to 127.0.0.1 and negotiates TLS for the name "localhost".
  void open(Server server, std::string caFile) {
    connect(server);
    negotiate(std::move(caFile));
  }

  // The good server, trusted through the test CA, with its greeting read.
  void openGreeted() {
    open(Good, certificates() + "/ca.pem");
    // The message, and with it *failure_, is built only when the assertion fails, and negotiate
    // has checked that a missing stream comes with a failure.
    ASSERT_TRUE(stream_) << tlsFailureText(*failure_);
    expectReply("+OK ready\r\n");
  }

  void connect(Server server) {
    ASSERT_NE(basePort(), 0) << "no port in " << serverFolder() << "/ready";
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<std::uint16_t>(basePort() + server)});
  }

  // A line on the connection before TLS, as with STLS.
  std::string plainLine() {
    asio::streambuf line;
    asio::read_until(socket_, line, "\r\n");
    return {asio::buffers_begin(line.data()), asio::buffers_end(line.data())};
  }

  void negotiate(std::string caFile) {
    bool done = false;
    // The handler captures done and the members by reference, so runUntil below must not return
    // before it has run.
    startTls(socket_, TlsSettings{"localhost", std::move(caFile)},
             [&](std::unique_ptr<UpstreamStream> stream, std::optional<TlsFailure> failure) {
               stream_ = std::move(stream);
               failure_ = std::move(failure);
               done = true;
             });
    runUntil(done);
    ASSERT_TRUE(done) << "the negotiation did not end";
    // Compares two booleans: a null stream must go with a present failure, and a stream with no
    // failure.
    ASSERT_NE(stream_ == nullptr, !failure_) << "exactly one of stream and failure";
  }

  // Reads until size bytes came, or the stream ended or failed.
  Received read(std::size_t size) {
    Received received;
    // Each asyncReadSome fills at most 16 KiB, so the megabyte reply takes many rounds of this
    // loop.
    std::array<char, 16384> buffer;
    while (received.data.size() < size && !received.error) {
      bool done = false;
      stream_->asyncReadSome(asio::buffer(buffer), [&](std::error_code error, std::size_t count) {
        // Bytes that came together with an error are kept, so a cut reply still holds the data
        // read before the cut.
        received.data.append(buffer.data(), count);
        received.error = error;
        done = true;
      });
      runUntil(done);
    }
    return received;
  }
  Received readAll() { return read(std::string::npos); }

  std::error_code write(std::string text) {
    std::error_code result = asio::error::timed_out;
    bool done = false;
    stream_->asyncWrite(asio::buffer(text), [&](std::error_code error, std::size_t) {
      result = error;
      done = true;
    });
    runUntil(done);
    return result;
  }

  // Runs the event loop until done; on a hang the connection is closed, so that the
  // pending handler (which refers to the caller's locals) still ends before this returns.
  void runUntil(const bool& done) {
    // restart is needed because an earlier run may have left the context stopped after it ran out
    // of work.
    io_.restart();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done && std::chrono::steady_clock::now() < deadline) io_.run_one_for(100ms);
    if (done) return;
    ADD_FAILURE() << "no completion within 20 s";
    std::error_code ignored;
    // Closing the socket cancels the pending operation, so its handler runs with an error and sets
    // done, which ends the loop below.
    socket_.close(ignored);
    while (!done) io_.run_one();
  }

  // Reads as many bytes as expected holds, and compares.
  void expectReply(const std::string& expected) {
    // A single read may bring more than expected.size() bytes; any extra bytes stay in reply.data
    // and show up as a mismatch.
    const auto reply = read(expected.size());
    EXPECT_EQ(reply.data, expected) << reply.error.message();
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::unique_ptr<UpstreamStream> stream_;
  std::optional<TlsFailure> failure_;
};

TEST(TlsStream, RefusedServersFailWithTheirKind) {
  const std::string ca = certificates() + "/ca.pem";
  struct Case {
    const char* what;
    Server server;
    std::string caFile;
    TlsFailureKind kind;
  };
  const Case cases[] = {
      {"a certificate of another name", WrongName, ca, TlsFailureKind::WrongName},
      {"an expired certificate", Expired, ca, TlsFailureKind::Expired},
      {"a certificate of an unknown CA", UnknownRoot, ca, TlsFailureKind::UnknownRoot},
      // A root with CAFile's name and serial number but another key: only the whole
      // certificate makes a root trusted.
      {"a chain ending at a forged copy of CAFile's root", ForgedRoot, ca, TlsFailureKind::UnknownRoot},
      {"the test CA not trusted (no CAFile)", Good, "", TlsFailureKind::UnknownRoot},
      {"a CAFile that does not exist", Good, certificates() + "/missing.pem", TlsFailureKind::CaFile},
      {"a CAFile without certificates", Good, certificates() + "/not_pem.txt", TlsFailureKind::CaFile},
      {"a server that answers in plain text", PlainTcp, ca, TlsFailureKind::Handshake},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TlsClient client;
    client.open(c.server, c.caFile);
    // A fatal assertion here ends the whole test at the first case without a failure.
    ASSERT_TRUE(client.failure_);
    EXPECT_EQ(client.failure_->kind, c.kind) << tlsFailureText(*client.failure_);
    EXPECT_FALSE(client.failure_->detail.empty());
    EXPECT_TRUE(client.socket_.is_open()) << "the socket is the caller's to close";
  }
}

TEST(TlsStream, TrustedServerGetsTheNameAndExchangesLinesAndAMegabyteThenEnds) {
  TlsClient client;
  ASSERT_NO_FATAL_FAILURE(client.openGreeted());
  EXPECT_TRUE(client.stream_->encrypted());

  ASSERT_FALSE(client.write("ECHO through the tunnel\r\n"));
  client.expectReply("+OK through the tunnel\r\n");
  ASSERT_FALSE(client.write("SNI\r\n"));
  client.expectReply("+OK localhost\r\n");

  ASSERT_FALSE(client.write("BIG\r\n"));
  // 9 bytes of "+OK big\r\n" are followed by 131072 × 8 = 1048576 bytes of lines.
  const std::string big = "+OK big\r\n" + payload(131072);
  const auto reply = client.read(big.size());
  ASSERT_FALSE(reply.error) << reply.error.message();
  // EXPECT_TRUE rather than EXPECT_EQ, so that a mismatch prints two sizes instead of a megabyte
  // of text.
  EXPECT_TRUE(reply.data == big) << "got " << reply.data.size() << " bytes, not the " << big.size() << " sent";

  ASSERT_FALSE(client.write("QUIT\r\n"));
  const auto end = client.readAll();
  EXPECT_EQ(end.data, "+OK bye\r\n");
  // The server's end after the bye line is expected to read as asio::error::eof.
  EXPECT_EQ(end.error, asio::error::eof) << end.error.message();
}

TEST(TlsStream, ConnectionCutMidReplyFailsAfterTheBytesThatCame) {
  TlsClient client;
  ASSERT_NO_FATAL_FAILURE(client.openGreeted());
  ASSERT_FALSE(client.write("CUT\r\n"));
  const auto reply = client.readAll();
  // 12500 lines, 100000 bytes of payload, must arrive before the cut.
  EXPECT_TRUE(reply.data == "+OK cut\r\n" + payload(12500)) << "got " << reply.data.size() << " bytes";
  EXPECT_TRUE(reply.error) << "a cut is not a clean end of the stream";
  EXPECT_NE(reply.error, asio::error::eof) << "a cut is not a clean end of the stream";
}

TEST(TlsStream, CloseSendsCloseNotifyAndEndsAPendingRead) {
  // A value taken from the clock names this connection, so the witness below can ask the server
  // about this run only.
  const std::string watch = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  TlsClient client;
  ASSERT_NO_FATAL_FAILURE(client.openGreeted());
  ASSERT_FALSE(client.write("WATCH " + watch + "\r\n"));
  client.expectReply("+OK watching\r\n");
  std::array<char, 64> buffer;
  bool done = false;
  std::error_code result;
  client.stream_->asyncReadSome(asio::buffer(buffer), [&](std::error_code error, std::size_t) {
    result = error;
    done = true;
  });
  // The read is still pending when the stream is closed and destroyed; runUntil then drives its
  // handler, which must end with an error.
  client.stream_->close();
  client.stream_.reset();
  client.runUntil(done);
  EXPECT_TRUE(result);
  EXPECT_FALSE(client.socket_.is_open());

  // A second connection asks the server what it saw at the end of the watched one, and the
  // expected answer is close_notify rather than a bare cut.
  TlsClient witness;
  ASSERT_NO_FATAL_FAILURE(witness.openGreeted());
  ASSERT_FALSE(witness.write("ENDED " + watch + "\r\n"));
  witness.expectReply("+OK close_notify\r\n");
}

// We have no certificate to show; a server that only asks for one goes on without it.
TEST(TlsStream, ServerAskingForAClientCertificateAcceptsUsWithout) {
  TlsClient client;
  client.open(AsksForClientCertificate, certificates() + "/ca.pem");
  ASSERT_TRUE(client.stream_) << tlsFailureText(*client.failure_);
  client.expectReply("+OK ready\r\n");
}

TEST(TlsStream, StlsNegotiatesOnAConnectionThatBeganPlain) {
  TlsClient client;
  // The PlainTcp server speaks plain POP3 first, so the socket is connected without negotiate and
  // TLS begins only after STLS.
  client.connect(PlainTcp);
  EXPECT_EQ(client.plainLine(), "+OK plain POP3 server\r\n");
  asio::write(client.socket_, asio::buffer(std::string_view("STLS\r\n")));
  EXPECT_EQ(client.plainLine(), "+OK begin TLS\r\n");
  client.negotiate(certificates() + "/ca.pem");
  ASSERT_TRUE(client.stream_) << tlsFailureText(*client.failure_);
  ASSERT_FALSE(client.write("ECHO after STLS\r\n"));
  client.expectReply("+OK after STLS\r\n");
}

}  // namespace
}  // namespace vorna::net
