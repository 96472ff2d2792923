#include "net/proxy_session.h"

#include <utility>

#include "net/blocklist_service.h"
#include "net/socket_state.h"
#include "text/system_error_text.h"

namespace vorna::net {
namespace {

using asio::ip::tcp;

constexpr const char* kClientTag = "WSKO_Error ";
constexpr const char* kServerTag = "WSKP_Error ";
constexpr const char* kClientRead = "WSKO_DataArrival = WSKO(Index).GetData SrvData";
constexpr const char* kToServer = "WSKO_DataArrival = WSKP.SendData SrvData";
constexpr const char* kServerRead = "WSKP_DataArrival = WSKP.GetData strData";
constexpr const char* kToClient = "WSKP_DataArrival = WSKO(Indice).SendData strData";
constexpr const char* kRelease = "WSKP_DataArrival = WSKO(Indice).SendData DatiRicevuti";
constexpr const char* kUpstreamOpen = "POP_Connect (WSKP) security";

bool isDisconnect(const std::error_code& error) {
  return error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::connection_aborted || error == asio::error::broken_pipe ||
         error == asio::error::operation_aborted || error == asio::error::not_connected;
}

bool parsePort(const std::string& text, std::uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

// A file is read a piece at a time, so a message released from one never sits in memory whole.
constexpr std::size_t kFilePiece = 256 * 1024;

void Writer::send(std::string bytes, const Handler& handler) {
  if (bytes.empty()) return;
  queue({std::move(bytes), {}}, handler);
}

void Writer::send(std::string bytes, std::vector<proxy::FilePart> files, const Handler& handler) {
  std::size_t done = 0;
  for (auto& part : files) {
    send(bytes.substr(done, part.at - done), handler);
    done = part.at;
    if (part.to > part.from) queue({{}, std::move(part)}, handler);
  }
  send(done == 0 ? std::move(bytes) : bytes.substr(done), handler);
}

void Writer::queue(Pending pending, const Handler& handler) {
  unsent_ += pending.file.file ? pending.file.to - pending.file.from : pending.bytes.size();
  queue_.push_back(std::move(pending));
  if (queue_.size() == 1) next(handler);
}

void Writer::next(Handler handler) {
  auto& front = queue_.front();
  if (front.file.file && !readFilePiece()) {
    // Reported as a failed write, after the caller's work, as any write failure is.
    return asio::post(executor_, [handler] { handler(std::make_error_code(std::errc::io_error)); });
  }
  const auto buffer = front.file.file ? asio::buffer(piece_) : asio::buffer(front.bytes);
  write_(buffer, [this, handler](std::error_code error, std::size_t written) {
    if (!error) {
      unsent_ -= written;
      auto& done = queue_.front();
      done.file.from += written;
      if (!done.file.file || done.file.from == done.file.to) queue_.pop_front();
      if (!queue_.empty()) next(handler);
    }
    handler(error);
  });
}

bool Writer::readFilePiece() {
  const auto& part = queue_.front().file;
  piece_.resize(std::min(kFilePiece, part.to - part.from));
  return part.file->read(part.from, piece_) == piece_.size();
}

ProxySession::ProxySession(std::shared_ptr<Pop3Proxy::State> proxy, tcp::socket client, int accountNumber)
    : proxy_(std::move(proxy)),
      client_(std::move(client)),
      server_(proxy_->io),
      resolver_(proxy_->io),
      connectTimer_(proxy_->io),
      accountNumber_(accountNumber),
      account_(proxy_->accounts[static_cast<std::size_t>(accountNumber - 1)]),
      session_(proxy_->limits, proxy_->openFile),
      toClient_(proxy_->io.get_executor(), [this](asio::const_buffer bytes, UpstreamStream::Handler done) {
        asio::async_write(client_, bytes, std::move(done));
      }),
      toServer_(proxy_->io.get_executor(), [this](asio::const_buffer bytes, UpstreamStream::Handler done) {
        stream_->asyncWrite(bytes, std::move(done));
      }) {}

int ProxySession::upstreamState() const {
  if (closed_) return kClosed;
  return upstreamConnected_ ? kConnected : kConnecting;
}

void ProxySession::start() {
  ++proxy_->sessions;
  proxy_->resetTimer.cancel();
  if (account_.Server.empty()) return close();
  std::uint16_t port = 0;
  if (!parsePort(account_.PortNr, port)) {
    proxy_->events.error({13, "Type mismatch"}, "POP_Connect (WSKP) 13 Type mismatch POP_Connect (WSKP) = "
                                                "WSKP.Protocol = sckTCPProtocol");
    return close();
  }
  connectTimer_.expires_after(kConnectTimeLimit);
  connectTimer_.async_wait([self = shared_from_this()](std::error_code error) {
    if (error) return;
    // Connected but stuck in TLS or STLS: the mail client is told why, as for any refusal.
    if (self->negotiating_) return self->refuse("no TLS answer from the server within the time limit");
    self->close();
  });
  resolver_.async_resolve(account_.Server, std::to_string(port),
                          [self = shared_from_this()](std::error_code error, tcp::resolver::results_type results) {
                            if (error) return self->close();
                            asio::async_connect(self->server_, results,
                                                [self](std::error_code failed, const tcp::endpoint&) {
                                                  if (failed) return self->close();
                                                  self->guarded(kServerTag, kServerRead, [&] { self->openUpstream(); });
                                                });
                          });
}

void ProxySession::openUpstream() {
  if (closed_) return;
  negotiating_ = true;
  switch (settings::securityOf(account_.Security)) {
    case settings::Security::None:
      stream_ = makePlainStream(server_);
      return connected();
    case settings::Security::Tls: return negotiateTls();
    case settings::Security::StartTls: return readGreetingBeforeStls();
    case settings::Security::Invalid:
      return refuse("Security" + std::string(" \"") + account_.Security + "\" is not none, tls or starttls");
  }
}

void ProxySession::negotiateTls() {
  startTls(server_, {account_.Server, proxy_->caFile},
           [self = shared_from_this()](std::unique_ptr<UpstreamStream> stream, std::optional<TlsFailure> failure) {
             if (self->closed_) return;
             if (failure) return self->refuse(tlsFailureText(*failure));
             self->stream_ = std::move(stream);
             self->guarded(kServerTag, kServerRead, [&] { self->connected(); });
           });
}

// STLS (RFC 2595): the server's greeting, "STLS", its "+OK", then TLS on the same
// connection. The greeting reaches the client once TLS is up.
void ProxySession::readGreetingBeforeStls() {
  asio::async_read_until(server_, stlsLines_, "\r\n", [self = shared_from_this()](std::error_code error, std::size_t n) {
    if (self->closed_) return;
    if (error) return self->refuse("no greeting before STLS");
    self->greeting_.assign(asio::buffers_begin(self->stlsLines_.data()),
                           asio::buffers_begin(self->stlsLines_.data()) + static_cast<std::ptrdiff_t>(n));
    self->stlsLines_.consume(n);
    if (!self->greeting_.starts_with("+OK")) return self->refuse("the server's greeting is not +OK");
    self->askForStls();
  });
}

void ProxySession::askForStls() {
  static const std::string kStls = "STLS\r\n";
  asio::async_write(server_, asio::buffer(kStls), [self = shared_from_this()](std::error_code error, std::size_t) {
    if (self->closed_) return;
    if (error) return self->refuse("STLS could not be sent");
    asio::async_read_until(self->server_, self->stlsLines_, "\r\n", [self](std::error_code failed, std::size_t n) {
      if (self->closed_) return;
      const std::string reply(asio::buffers_begin(self->stlsLines_.data()),
                              asio::buffers_begin(self->stlsLines_.data()) + static_cast<std::ptrdiff_t>(failed ? 0 : n));
      if (failed || !reply.starts_with("+OK")) return self->refuse("the server refuses STLS");
      self->stlsLines_.consume(n);
      self->negotiateTls();
    });
  });
}

void ProxySession::refuse(const std::string& reason) {
  if (closed_) return;
  connectTimer_.cancel();
  const auto text = account_.Server + ": " + reason;
  proxy_->events.lamp(Lamp::Server, LampImage::Error);
  proxy_->events.error({0, text}, std::string(kServerTag) + "0 " + text + " " + kUpstreamOpen);
  toClient_.send("-ERR " + text + "\r\n", [self = shared_from_this()](std::error_code e) { self->wrote(e, kRelease); });
  endWhenWritten();
}

void ProxySession::connected() {
  connectTimer_.cancel();
  negotiating_ = false;
  upstreamConnected_ = true;
  // Replies and commands are written whole; Nagle's wait for an acknowledgement would
  // only delay the last reply of a pipelined batch.
  std::error_code ignored;
  client_.set_option(tcp::no_delay(true), ignored);
  server_.set_option(tcp::no_delay(true), ignored);
  if (!greeting_.empty()) apply(session_.serverData(std::exchange(greeting_, {})));
  readClient();
  readServer();
}

// Each side is read only while what it sent has mostly reached the other side: a fast
// sender never makes the filter hold more than kUnsentBound for a slow receiver.
void ProxySession::readClient() {
  if (closed_ || !upstreamConnected_ || readingClient_ || toServer_.unsent() >= kUnsentBound) return;
  readingClient_ = true;
  client_.async_read_some(asio::buffer(clientBuffer_), [self = shared_from_this()](std::error_code error, std::size_t n) {
    self->readingClient_ = false;
    if (error) return self->failed(error, kClientTag, kClientRead);
    self->guarded(kClientTag, kToServer, [&] {
      self->proxy_->events.lamp(Lamp::Client, LampImage::Activity);
      self->apply(self->session_.clientData(std::string_view(self->clientBuffer_.data(), n)));
      self->readClient();
    });
  });
}

void ProxySession::readServer() {
  if (closed_ || !upstreamConnected_ || serverGone_ || readingServer_ || toClient_.unsent() >= kUnsentBound ||
      session_.waitingBytes() >= kUnsentBound) {
    return;
  }
  readingServer_ = true;
  stream_->asyncReadSome(asio::buffer(serverBuffer_), [self = shared_from_this()](std::error_code error, std::size_t n) {
    self->readingServer_ = false;
    if (error) return self->failed(error, kServerTag, kServerRead);
    self->guarded(kServerTag, kToClient, [&] {
      self->proxy_->events.lamp(Lamp::Server, LampImage::Activity);
      self->apply(self->session_.serverData(std::string_view(self->serverBuffer_.data(), n)));
      self->readServer();
    });
  });
}

void ProxySession::resumeReads() {
  readClient();
  readServer();
}

void ProxySession::apply(proxy::SessionOutput out) {
  auto self = shared_from_this();
  toServer_.send(std::move(out.toServer), [self](std::error_code e) { self->wrote(e, kToServer); });
  toClient_.send(std::move(out.toClient), std::move(out.toClientFiles),
                 [self](std::error_code e) { self->wrote(e, kRelease); });
  if (out.passedUnjudged) {
    proxy_->events.logOnly({0, "Message larger than " + std::to_string(proxy_->limits.maxHeldBytes >> 20) +
                                   " MB passed on without analysis"},
                           "WSKP_DataArrival account " + std::to_string(accountNumber_));
  }
  if (out.serverBroken) {
    proxy_->events.lamp(Lamp::Server, LampImage::Error);
    proxy_->events.error({0, "The server sent a line of more than 64 KB"}, std::string(kServerTag) + kServerRead);
  }
  if (out.analyse) analyse();
  if (out.endSession) endWhenWritten();
}

void ProxySession::analyse() {
  proxy_->analysis.Analisi_Header(
      session_.heldMessage(), proxy_->safeAddresses,
      [self = shared_from_this()](const analysis::Verdict& verdict) {
        self->guarded(kServerTag, kRelease, [&] { self->released(verdict); });
      },
      session_.contentMatches());
}

void ProxySession::released(const analysis::Verdict& verdict) {
  if (closed_) return;
  proxy_->events.verdict(accountNumber_, verdict);
  apply(session_.verdict(verdict));
  if (serverGone_ && !session_.analysing()) endWhenWritten();
  resumeReads();
}

void ProxySession::wrote(const std::error_code& error, const char* step) {
  if (error) return failed(error, kClientTag, step);
  if (ending_ && toClient_.idle()) return close();
  guarded(kClientTag, step, [&] { resumeReads(); });
}

// Both sides close once everything queued for the client has been written.
void ProxySession::endWhenWritten() {
  ending_ = true;
  if (toClient_.idle()) close();
}

void ProxySession::failed(const std::error_code& error, const char* tag, const char* step) {
  if (closed_) return;
  const bool serverSide = std::string_view(tag) == kServerTag;
  if (!isDisconnect(error)) {
    proxy_->events.lamp(serverSide ? Lamp::Server : Lamp::Client, LampImage::Error);
    const auto description = text::systemErrorText(error);
    auto routine = std::string(tag) + std::to_string(error.value()) + " " + description + " " + step;
    if (serverSide) routine += " " + std::string(socketStateName(upstreamState()));
    proxy_->events.error({error.value(), description}, routine);
  }
  if (!serverSide) return close();
  // The server has gone: what it sent still reaches the client, and a message under
  // analysis is released first.
  serverGone_ = true;
  if (!session_.analysing()) endWhenWritten();
}

void ProxySession::fault(const char* tag, const char* step, std::exception_ptr exception) {
  if (closed_) return;
  const auto error = settings::errorInfoOf(exception);
  proxy_->events.lamp(Lamp::Server, LampImage::Error);
  proxy_->events.error(error, tag + std::to_string(error.number) + " " + error.description + " " + step);
  close();
}

void ProxySession::close() {
  if (closed_) return;
  upstreamConnected_ = false;
  closed_ = true;
  std::error_code ignored;
  connectTimer_.cancel();
  resolver_.cancel();
  if (stream_) stream_->close();
  server_.close(ignored);
  client_.close(ignored);
  proxy_->events.lamp(Lamp::Client, LampImage::Idle);
  proxy_->events.lamp(Lamp::Server, LampImage::Idle);
  proxy_->sessionEnded();
}

}  // namespace vorna::net
