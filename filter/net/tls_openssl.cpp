// startTls through OpenSSL (asio::ssl): a TLS client that sends the server's name (SNI),
// checks the certificate against that name, and trusts the system's roots plus CAFile.
#include <asio/ssl.hpp>
#include <fstream>
#include <iterator>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "net/upstream_stream.h"

namespace vorna::net {
namespace {

// The TLS state and its context. Pending reads and writes hold it, so it outlives a stream
// closed and destroyed while they are still in flight.
struct TlsConnection {
  TlsConnection(asio::ip::tcp::socket& socket, asio::ssl::context tlsContext)
      : context(std::move(tlsContext)), ssl(socket, context) {}
  asio::ssl::context context;
  asio::ssl::stream<asio::ip::tcp::socket&> ssl;
  bool writing = false;
};

class OpenSslStream final : public UpstreamStream {
 public:
  explicit OpenSslStream(std::shared_ptr<TlsConnection> connection) : connection_(std::move(connection)) {}
  ~OpenSslStream() override = default;

  void asyncReadSome(asio::mutable_buffer buffer, Handler handler) override {
    connection_->ssl.async_read_some(
        buffer, [keep = connection_, handler = std::move(handler)](std::error_code error, std::size_t size) {
          handler(error, size);
        });
  }

  void asyncWrite(asio::const_buffer buffer, Handler handler) override {
    connection_->writing = true;
    asio::async_write(connection_->ssl, buffer,
                      [keep = connection_, handler = std::move(handler)](std::error_code error, std::size_t size) {
                        keep->writing = false;
                        handler(error, size);
                      });
  }

  // close_notify goes out only if the socket takes it at once and no record is half
  // written; the server's answer to it is never awaited.
  void close() override {
    auto& socket = connection_->ssl.next_layer();
    std::error_code ignored;
    if (socket.is_open() && !connection_->writing) {
      socket.non_blocking(true, ignored);
      connection_->ssl.shutdown(ignored);
    }
    socket.close(ignored);
  }

  bool encrypted() const override { return true; }

 private:
  std::shared_ptr<TlsConnection> connection_;
};

TlsFailure certificateFailure(long verifyResult) {
  TlsFailureKind kind = TlsFailureKind::BadCertificate;
  switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      kind = TlsFailureKind::Expired;
      break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:  // a server configured by its address
      kind = TlsFailureKind::WrongName;
      break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
      kind = TlsFailureKind::UnknownRoot;
      break;
  }
  return {kind, X509_verify_cert_error_string(verifyResult)};
}

// A handshake that failed on the certificate says so in the verify result; any other
// failure left it at X509_V_OK.
TlsFailure handshakeFailure(SSL* ssl, std::error_code error) {
  const long verifyResult = SSL_get_verify_result(ssl);
  if (verifyResult != X509_V_OK) return certificateFailure(verifyResult);
  return {TlsFailureKind::Handshake, error.message()};
}

// Adds the PEM certificates of path to the trusted roots.
std::optional<TlsFailure> trustCaFile(asio::ssl::context& context, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return TlsFailure{TlsFailureKind::CaFile, "cannot read " + path};
  const std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509_STORE* store = SSL_CTX_get_cert_store(context.native_handle());
  int added = 0;
  while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, certificate) == 1) ++added;
    X509_free(certificate);
  }
  BIO_free(bio);
  ERR_clear_error();  // the end of the file reads as an error
  if (added == 0) return TlsFailure{TlsFailureKind::CaFile, path + " holds no certificate"};
  return std::nullopt;
}

bool isIpAddress(const std::string& name) {
  std::error_code error;
  asio::ip::make_address(name, error);
  return !error;
}

void fail(asio::ip::tcp::socket& socket, TlsDone done, TlsFailure failure) {
  asio::post(socket.get_executor(),
             [done = std::move(done), failure = std::move(failure)] { done(nullptr, failure); });
}

}  // namespace

void startTls(asio::ip::tcp::socket& socket, const TlsSettings& settings, TlsDone done) {
  asio::ssl::context context(asio::ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
  context.set_verify_mode(asio::ssl::verify_peer);
  std::error_code error;
  context.set_default_verify_paths(error);  // a system without roots still has CAFile
  if (!settings.caFile.empty()) {
    if (auto failure = trustCaFile(context, settings.caFile)) return fail(socket, std::move(done), *failure);
  }

  auto connection = std::make_shared<TlsConnection>(socket, std::move(context));
  SSL* ssl = connection->ssl.native_handle();
  // SNI carries host names only; SSL_set1_host checks an address against the certificate's IP entries.
  if (!isIpAddress(settings.serverName)) SSL_set_tlsext_host_name(ssl, settings.serverName.c_str());
  if (SSL_set1_host(ssl, settings.serverName.c_str()) != 1) {
    return fail(socket, std::move(done), {TlsFailureKind::Handshake, "unusable server name " + settings.serverName});
  }
  connection->ssl.async_handshake(asio::ssl::stream_base::client,
                                  [connection, done = std::move(done)](std::error_code handshakeError) {
                                    if (handshakeError) {
                                      done(nullptr, handshakeFailure(connection->ssl.native_handle(), handshakeError));
                                      return;
                                    }
                                    done(std::make_unique<OpenSslStream>(connection), std::nullopt);
                                  });
}

}  // namespace vorna::net
