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
    std::error_code ignored;
    socket_.close(ignored);
  }
  bool encrypted() const override { return false; }

 private:
  asio::ip::tcp::socket& socket_;
};

}  // namespace

std::string tlsFailureText(const TlsFailure& failure) {
  const char* what = "";
  switch (failure.kind) {
    case TlsFailureKind::UnknownRoot: what = "certificate not issued by a trusted authority"; break;
    case TlsFailureKind::WrongName: what = "certificate not for this server name"; break;
    case TlsFailureKind::Expired: what = "certificate expired or not yet valid"; break;
    case TlsFailureKind::BadCertificate: what = "certificate not accepted"; break;
    case TlsFailureKind::Handshake: what = "negotiation failed"; break;
    case TlsFailureKind::CaFile: what = "CAFile cannot be used"; break;
    case TlsFailureKind::Unavailable: what = "not available"; break;
  }
  return failure.detail.empty() ? std::string(what) : std::string(what) + " (" + failure.detail + ")";
}

std::unique_ptr<UpstreamStream> makePlainStream(asio::ip::tcp::socket& socket) {
  return std::make_unique<PlainStream>(socket);
}

}  // namespace vorna::net
