#pragma once
// The upstream side of a proxy session as a byte stream: the plain TCP connection, or
// TLS over it. The pure POP3 session never knows which.
#include <asio.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorna::net {

class UpstreamStream {
 public:
  using Handler = std::function<void(std::error_code, std::size_t)>;
  virtual ~UpstreamStream() = default;
  // Reads what has come (decrypted), at most the buffer's size; eof when the server ended.
  virtual void asyncReadSome(asio::mutable_buffer buffer, Handler handler) = 0;
  // Writes the whole buffer.
  virtual void asyncWrite(asio::const_buffer buffer, Handler handler) = 0;
  // Ends the stream (TLS: close_notify when it can be sent) and closes the socket.
  virtual void close() = 0;
  // For the control panel: whether the bytes travel encrypted.
  virtual bool encrypted() const = 0;
};

// The connection itself, unencrypted. The socket outlives the stream.
std::unique_ptr<UpstreamStream> makePlainStream(asio::ip::tcp::socket& socket);

// Why TLS to a server could not be used: a kind, and the detail the TLS library gave.
enum class TlsFailureKind {
  UnknownRoot,     // the chain does not end at a trusted root
  WrongName,       // the certificate is not for the server's name
  Expired,         // the certificate (or one of its chain) is out of its validity period
  BadCertificate,  // any other fault of the certificate or its chain
  Handshake,       // the negotiation itself failed (protocol, cipher, connection cut)
  CaFile,          // CAFile cannot be read or holds no certificate
  Unavailable,     // this build has no TLS
};
struct TlsFailure {
  TlsFailureKind kind;
  std::string detail;
};

// The one English wording of a failure, for the log and the user: "<kind>: <detail>".
std::string tlsFailureText(const TlsFailure& failure);

struct TlsSettings {
  std::string serverName;  // the account's server as configured: checked against the certificate, sent as SNI
  std::string caFile;      // a PEM file of extra trusted roots; empty: the system's roots only
};

using TlsDone = std::function<void(std::unique_ptr<UpstreamStream> stream, std::optional<TlsFailure> failure)>;

// Negotiates TLS as the client over the connected socket, then checks the server's
// certificate chain (system roots plus CAFile) and its name. done is called once, on the
// socket's executor: with the stream, or with the failure (the socket then belongs to the
// caller again, to be closed). The socket outlives the stream.
void startTls(asio::ip::tcp::socket& socket, const TlsSettings& settings, TlsDone done);

}  // namespace vorna::net
