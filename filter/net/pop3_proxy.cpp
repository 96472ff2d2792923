#include "net/pop3_proxy.h"

#include <atomic>
#include <deque>
#include <utility>

#include "net/blocklist_service.h"
#include "net/socket_state.h"
#include "proxy/pop3_session.h"

namespace vorna::net {
namespace {

using asio::ip::tcp;

bool isDisconnect(const std::error_code& error) {
  return error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::connection_aborted || error == asio::error::broken_pipe ||
         error == asio::error::operation_aborted || error == asio::error::not_connected;
}

// A stream's queued writes, sent one after another.
class Writer {
 public:
  explicit Writer(tcp::socket& socket) : socket_(socket) {}
  template <typename Done>
  void send(std::string bytes, Done onError) {
    if (bytes.empty()) return;
    queue_.push_back(std::move(bytes));
    if (queue_.size() == 1) next(onError);
  }
  // Calls drained once everything queued so far has been written.
  void whenIdle(std::function<void()> drained) {
    if (queue_.empty()) return drained();
    drained_ = std::move(drained);
  }

 private:
  template <typename Done>
  void next(Done onError) {
    asio::async_write(socket_, asio::buffer(queue_.front()), [this, onError](std::error_code error, std::size_t) {
      if (error) return onError(error);
      queue_.pop_front();
      if (!queue_.empty()) return next(onError);
      if (auto drained = std::exchange(drained_, nullptr)) drained();
    });
  }
  tcp::socket& socket_;
  std::deque<std::string> queue_;
  std::function<void()> drained_;
};

}  // namespace

struct Pop3Proxy::State : std::enable_shared_from_this<Pop3Proxy::State> {
  asio::io_context& io;
  BlocklistService& analysis;
  ProxyEvents events;
  std::vector<std::unique_ptr<tcp::acceptor>> listeners;
  std::unique_ptr<tcp::acceptor> control;
  std::vector<settings::Account> accounts;
  std::vector<std::string> safeAddresses;
  asio::steady_timer resetTimer;
  std::atomic<std::size_t> sessions{0};  // read by other threads (tests, the UI)
  std::vector<std::weak_ptr<ProxySession>> live;  // for Reset_Socket and the states
  std::weak_ptr<ProxySession> latest;

  State(asio::io_context& context, BlocklistService& service, ProxyEvents handlers)
      : io(context), analysis(service), events(std::move(handlers)), resetTimer(context) {}

  void acceptClient(std::size_t index);
  void acceptControl();
  void sessionEnded();
};

// One mail-client connection and its upstream connection.
class ProxySession : public std::enable_shared_from_this<ProxySession> {
 public:
  ProxySession(std::shared_ptr<Pop3Proxy::State> proxy, tcp::socket client, int accountNumber)
      : proxy_(std::move(proxy)), client_(std::move(client)), server_(proxy_->io), resolver_(proxy_->io),
        connectTimer_(proxy_->io), accountNumber_(accountNumber),
        account_(proxy_->accounts[static_cast<std::size_t>(accountNumber - 1)]), toClient_(client_),
        toServer_(server_) {}

  int accountNumber() const { return accountNumber_; }
  void stop() { close(); }
  bool clientConnected() const { return !closed_; }
  int upstreamState() const {
    if (closed_) return kClosed;
    return upstreamConnected_ ? kConnected : kConnecting;
  }

  // POP_Connect: the account's real server, within the time limit.
  void start() {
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
      if (!error) self->close();
    });
    resolver_.async_resolve(account_.Server, std::to_string(port),
                            [self = shared_from_this()](std::error_code error, tcp::resolver::results_type results) {
                              if (error) return self->close();
                              asio::async_connect(self->server_, results,
                                                  [self](std::error_code failed, const tcp::endpoint&) {
                                                    self->connectTimer_.cancel();
                                                    if (failed) return self->close();
                                                    self->upstreamConnected_ = true;
                                                    self->readClient();
                                                    self->readServer();
                                                  });
                            });
  }

 private:
  static bool parsePort(const std::string& text, std::uint16_t& port) {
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

  void readClient() {
    client_.async_read_some(asio::buffer(clientBuffer_), [self = shared_from_this()](std::error_code error, std::size_t n) {
      if (error) return self->failed(error, "WSKO_Error ", "WSKO_DataArrival = WSKO(Index).GetData SrvData");
      self->proxy_->events.lamp(Lamp::Client, LampImage::Activity);
      self->apply(self->session_.clientData(std::string_view(self->clientBuffer_.data(), n)));
      self->readClient();
    });
  }

  void readServer() {
    server_.async_read_some(asio::buffer(serverBuffer_), [self = shared_from_this()](std::error_code error, std::size_t n) {
      if (error) return self->failed(error, "WSKP_Error ", "WSKP_DataArrival = WSKP.GetData strData");
      self->proxy_->events.lamp(Lamp::Server, LampImage::Activity);
      self->apply(self->session_.serverData(std::string_view(self->serverBuffer_.data(), n)));
      if (!self->closed_) self->readServer();
    });
  }

  void apply(proxy::SessionOutput out) {
    auto self = shared_from_this();
    toServer_.send(std::move(out.toServer), [self](std::error_code e) {
      self->failed(e, "WSKO_Error ", "WSKO_DataArrival = WSKP.SendData SrvData");
    });
    toClient_.send(std::move(out.toClient), [self](std::error_code e) {
      self->failed(e, "WSKO_Error ", "WSKP_DataArrival = WSKO(Indice).SendData DatiRicevuti");
    });
    if (out.analyse) analyse();
    if (out.endSession) endAfterWrites();
  }

  void analyse() {
    proxy_->analysis.Analisi_Header(session_.heldMessage(), proxy_->safeAddresses,
                                    [self = shared_from_this()](const analysis::Verdict& verdict) {
                                      if (self->closed_) return;
                                      self->proxy_->events.verdict(self->accountNumber_, verdict);
                                      self->apply(self->session_.verdict(verdict));
                                      if (self->serverGone_) self->endAfterWrites();
                                    },
                                    session_.contentMatches());
  }

  // Both sides close once everything queued for the client has been written.
  void endAfterWrites() {
    toClient_.whenIdle([self = shared_from_this()] { self->close(); });
  }

  void failed(const std::error_code& error, const char* tag, const char* step) {
    if (closed_) return;
    const bool serverSide = std::string_view(tag) == "WSKP_Error ";
    if (!isDisconnect(error)) {
      proxy_->events.lamp(serverSide ? Lamp::Server : Lamp::Client, LampImage::Error);
      auto routine = std::string(tag) + std::to_string(error.value()) + " " + error.message() + " " + step;
      if (serverSide) routine += " " + std::string(socketStateName(upstreamState()));
      proxy_->events.error({error.value(), error.message()}, routine);
    }
    if (!serverSide) return close();
    // The server has gone: what it sent still reaches the client, and a message under
    // analysis is released first.
    serverGone_ = true;
    if (!session_.analysing()) endAfterWrites();
  }

  void close() {
    if (closed_) return;
    upstreamConnected_ = false;
    closed_ = true;
    std::error_code ignored;
    connectTimer_.cancel();
    resolver_.cancel();
    server_.close(ignored);
    client_.close(ignored);
    proxy_->events.lamp(Lamp::Client, LampImage::Idle);
    proxy_->events.lamp(Lamp::Server, LampImage::Idle);
    proxy_->sessionEnded();
  }

  std::shared_ptr<Pop3Proxy::State> proxy_;
  tcp::socket client_;
  tcp::socket server_;
  tcp::resolver resolver_;
  asio::steady_timer connectTimer_;
  int accountNumber_;
  settings::Account account_;
  proxy::Pop3Session session_;
  Writer toClient_;
  Writer toServer_;
  std::array<char, 4096> clientBuffer_{};
  std::vector<char> serverBuffer_ = std::vector<char>(256 * 1024);
  bool closed_ = false;
  bool serverGone_ = false;
  bool upstreamConnected_ = false;
};

void Pop3Proxy::State::acceptClient(std::size_t index) {
  listeners[index]->async_accept([self = shared_from_this(), index](std::error_code error, tcp::socket client) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      auto session = std::make_shared<ProxySession>(self, std::move(client), static_cast<int>(index) + 1);
      std::erase_if(self->live, [](const auto& weak) { return weak.expired(); });
      self->live.push_back(session);
      self->latest = session;
      session->start();
    }
    self->acceptClient(index);
  });
}

void Pop3Proxy::State::acceptControl() {
  control->async_accept([self = shared_from_this()](std::error_code error, tcp::socket connection) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      auto socket = std::make_shared<tcp::socket>(std::move(connection));
      auto buffer = std::make_shared<std::array<char, 1024>>();
      socket->async_read_some(asio::buffer(*buffer), [self, socket, buffer](std::error_code failed, std::size_t n) {
        const std::string_view text(buffer->data(), failed ? 0 : n);
        if (text.find(kControlCommand) != std::string_view::npos) self->events.controlCommand();
        std::error_code ignored;
        socket->close(ignored);  // one connection carries one command
      });
    }
    self->acceptControl();
  });
}

void Pop3Proxy::State::sessionEnded() {
  if (sessions > 0) --sessions;
  if (sessions > 0) return;
  resetTimer.expires_after(kResetDelay);
  resetTimer.async_wait([self = weak_from_this()](std::error_code error) {
    if (error) return;
    if (auto state = self.lock()) state->events.resetTimerFired();
  });
}

Pop3Proxy::Pop3Proxy(asio::io_context& io, BlocklistService& analysis, ProxyEvents events)
    : state_(std::make_shared<State>(io, analysis, std::move(events))) {}

Pop3Proxy::~Pop3Proxy() {
  std::error_code ignored;
  for (auto& listener : state_->listeners) listener->close(ignored);
  if (state_->control) state_->control->close(ignored);
  state_->resetTimer.cancel();
}

namespace {

// Wine has no text for the socket errors; the one a user meets gets its own.
std::string reasonOf(const std::error_code& error) {
  if (error == asio::error::address_in_use) return "the port is already in use";
  return error.message();
}

}  // namespace

ListenError::ListenError(std::uint16_t port, std::error_code error)
    : std::runtime_error("Local port " + std::to_string(port) + " cannot be opened: " + reasonOf(error)),
      code_(error) {}

void Pop3Proxy::Inizializzazione_Socket(const settings::AccountTable& accounts, int portOffset,
                                       std::uint16_t controlPort) {
  // A port that cannot be opened does not keep the others closed: every listener that
  // can be opened is, and the first failure is reported afterwards.
  const auto loopback = asio::ip::make_address_v4("127.0.0.1");
  std::optional<ListenError> failure;
  auto open = [&](std::uint16_t port) {
    auto acceptor = std::make_unique<tcp::acceptor>(state_->io);
    tcp::endpoint endpoint(loopback, port);
    std::error_code error;
    acceptor->open(endpoint.protocol(), error);
#ifndef _WIN32
    if (!error) acceptor->set_option(tcp::acceptor::reuse_address(true), error);
#endif
    if (!error) acceptor->bind(endpoint, error);
    if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
      if (!failure) failure.emplace(port, error);
      acceptor->close(error);
    }
    return acceptor;
  };
  for (int n = 1; n <= accounts.NumAccount; ++n) {
    state_->accounts.push_back(accounts[n]);
    state_->listeners.push_back(open(static_cast<std::uint16_t>(settings::localPortOf(n) + portOffset)));
    if (state_->listeners.back()->is_open()) state_->acceptClient(state_->listeners.size() - 1);
  }
  state_->control = open(controlPort);
  if (state_->control->is_open()) state_->acceptControl();
  if (failure) throw *failure;
}

void Pop3Proxy::Reset_Socket() {
  for (auto& weak : state_->live) {
    if (auto session = weak.lock()) session->stop();
  }
  state_->live.clear();
  state_->events.lamp(Lamp::Client, LampImage::Idle);
  state_->events.lamp(Lamp::Server, LampImage::Idle);
}

Pop3Proxy::SocketStates Pop3Proxy::socketStates() const {
  SocketStates states;
  for (const auto& listener : state_->listeners) states.accounts.push_back(listener->is_open() ? kListening : kClosed);
  for (const auto& weak : state_->live) {
    const auto session = weak.lock();
    if (session && session->clientConnected()) {
      states.accounts[static_cast<std::size_t>(session->accountNumber() - 1)] = kConnected;
    }
  }
  if (const auto latest = state_->latest.lock()) states.upstream = latest->upstreamState();
  states.control = state_->control && state_->control->is_open() ? kListening : kClosed;
  return states;
}

void Pop3Proxy::setSafeAddresses(std::vector<std::string> addresses) { state_->safeAddresses = std::move(addresses); }

std::size_t Pop3Proxy::activeSessions() const { return state_->sessions; }

}  // namespace vorna::net
