/*
 * Gives the unencrypted side of the upstream stream interface and the text shown for a TLS
 * failure. PlainStream hands reads, writes and close straight to a socket it only refers to, so
 * that socket must outlive the stream; tlsFailureText joins a fixed phrase for the failure's kind
 * with its detail.
 */
#include "net/upstream_stream.h"

namespace vorna::net {
namespace {

class PlainStream final : public UpstreamStream {
 public:
  explicit PlainStream(asio::ip::tcp::socket& socket) : socket_(socket) {}
  void asyncReadSome(asio::mutable_buffer buffer, Handler handler) override {
    socket_.async_read_some(buffer, std::move(handler));
  }
  void asyncWrite(asio::const_buffer buffer, Handler handler) override {
    asio::async_write(socket_, buffer, std::move(handler));
  }
  void close() override {
    // A close that fails is ignored, as in the TLS streams' close.
    std::error_code ignored;
    socket_.close(ignored);
  }
  bool encrypted() const override { return false; }

 private:
  asio::ip::tcp::socket& socket_;
};

}  // namespace

std::string tlsFailureText(const TlsFailure& failure) {
  const char* kind = "";
  switch (failure.kind) {
    case TlsFailureKind::UnknownRoot: kind = "certificate not trusted (unknown root)"; break;
    case TlsFailureKind::WrongName: kind = "certificate is for another server name"; break;
    case TlsFailureKind::Expired: kind = "certificate expired or not yet valid"; break;
    case TlsFailureKind::BadCertificate: kind = "certificate rejected"; break;
    case TlsFailureKind::Handshake: kind = "TLS negotiation failed"; break;
    case TlsFailureKind::CaFile: kind = "CA file unusable"; break;
    case TlsFailureKind::Unavailable: kind = "TLS unavailable"; break;
  }
  // With no detail only the phrase remains: Unavailable gives "TLS unavailable", not "TLS
  // unavailable: ".
  if (failure.detail.empty()) return kind;
  return std::string(kind) + ": " + failure.detail;
}

std::unique_ptr<UpstreamStream> makePlainStream(asio::ip::tcp::socket& socket) {
  return std::make_unique<PlainStream>(socket);
}

}  // namespace vorna::net
