#include "net/pop3_proxy.h"

#include <array>
#include <optional>
#include <utility>

#include "net/proxy_session.h"
#include "net/proxy_state.h"
#include "activity/socket_state.h"
#include "proxy/http_request_line.h"
#include "settings/own_listeners.h"
#include "text/system_error_text.h"

namespace vorna::net {
namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;

// After a failed accept (out of descriptors or memory) the listener waits before it
// tries again, instead of spinning on the same error.
constexpr auto kAcceptBackoff = 250ms;
// A control connection that says nothing within this time is closed.
constexpr auto kControlTimeLimit = 10s;
constexpr std::size_t kLongestControlText = 4096;

// Runs `retry` after the back-off, unless the proxy has gone.
template <typename Retry>
void afterBackoff(asio::io_context& io, Retry retry) {
  auto timer = std::make_shared<asio::steady_timer>(io, kAcceptBackoff);
  timer->async_wait([timer, retry](std::error_code error) {
    if (!error) retry();
  });
}

enum class ControlRequest { RestoreAndEnd, EndKeepingAccounts };
constexpr std::array<std::pair<std::string_view, ControlRequest>, 2> kControlTexts{{
    {kControlCommand, ControlRequest::RestoreAndEnd},
    {kEndKeepingAccountsCommand, ControlRequest::EndKeepingAccounts},
}};

// The command the text holds; the restoring one first, should a text hold both.
std::optional<ControlRequest> requestIn(std::string_view text) {
  for (const auto& [command, request] : kControlTexts) {
    if (text.find(command) != std::string_view::npos) return request;
  }
  return std::nullopt;
}

// Whether the end of the text could be the start of a command (a command split over
// segments); any other text ends the connection at once.
bool mayBecomeCommand(std::string_view text) {
  for (const auto& [command, request] : kControlTexts) {
    for (std::size_t n = std::min(text.size(), command.size() - 1); n > 0; --n) {
      if (command.starts_with(text.substr(text.size() - n))) return true;
    }
  }
  return false;
}

// One connection to the control port carries one command: its text is read until the
// command appears, the text cannot become it any more, the peer stops, or the time limit.
class ControlConnection : public std::enable_shared_from_this<ControlConnection> {
 public:
  ControlConnection(tcp::socket socket, std::function<void(ControlRequest)> command)
      : socket_(std::move(socket)), timer_(socket_.get_executor(), kControlTimeLimit), command_(std::move(command)) {}

  void start() {
    timer_.async_wait([self = shared_from_this()](std::error_code error) {
      if (!error) self->close();
    });
    read();
  }

 private:
  void read() {
    socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](std::error_code error, std::size_t n) {
      if (error) return self->close();
      self->text_.append(self->buffer_.data(), n);
      // A web page can make the browser send an HTTP request here (its body may hold the
      // command): such a connection is ignored, and none is acted on before its first
      // line shows that it is none.
      switch (proxy::classifyFirstLine(self->text_)) {
        case proxy::FirstLine::Http: return self->close();
        case proxy::FirstLine::NeedMore: return self->read();
        case proxy::FirstLine::Other: break;
      }
      if (const auto request = requestIn(self->text_)) {
        // Handed on before the close, which tells the sender that the command was taken.
        self->command_(*request);
        return self->close();
      }
      if (self->text_.size() > kLongestControlText || !mayBecomeCommand(self->text_)) return self->close();
      self->read();
    });
  }
  void close() {
    std::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  std::function<void(ControlRequest)> command_;
  std::array<char, 1024> buffer_{};
  std::string text_;
};

}  // namespace

void Pop3Proxy::State::acceptClient(std::size_t index) {
  if (index >= listeners.size()) return;
  auto* listener = listeners[index].get();
  if (!listener->is_open()) return;
  listener->async_accept([self = shared_from_this(), index, listener](std::error_code error, tcp::socket client) {
    // A listener closed or replaced since (the account table changed) accepts no more.
    if (error == asio::error::operation_aborted || index >= self->listeners.size() ||
        self->listeners[index].get() != listener) {
      return;
    }
    if (error) return afterBackoff(self->io, [self, index] { self->acceptClient(index); });
    try {
      auto session = std::make_shared<ProxySession>(self, std::move(client), static_cast<int>(index) + 1);
      std::erase_if(self->live, [](const auto& weak) { return weak.expired(); });
      self->live.push_back(session);
      self->latest = session;
      session->start();
    } catch (...) {
      const auto info = settings::errorInfoOf(std::current_exception());
      self->events.error(info, "WSKO_ConnectionRequest " + std::to_string(info.number) + " " + info.description);
    }
    self->acceptClient(index);
  });
}

void Pop3Proxy::State::acceptControl() {
  if (!control->is_open()) return;
  control->async_accept([self = shared_from_this()](std::error_code error, tcp::socket connection) {
    if (error == asio::error::operation_aborted) return;
    if (error) return afterBackoff(self->io, [self] { self->acceptControl(); });
    std::make_shared<ControlConnection>(std::move(connection), [self](ControlRequest request) {
      if (request == ControlRequest::RestoreAndEnd) return self->events.controlCommand();
      self->events.endKeepingAccounts();
    })->start();
    self->acceptControl();
  });
}

int Pop3Proxy::State::sessionsOf(int accountNumber) {
  int count = 0;
  for (const auto& weak : live) {
    const auto session = weak.lock();
    if (session && session->accountNumber() == accountNumber && session->clientConnected()) ++count;
  }
  return count;
}

bool Pop3Proxy::State::isOwnListener(const tcp::endpoint& endpoint) const {
  auto address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  if (!address.is_loopback() && !address.is_unspecified()) return false;
  const int port = endpoint.port();
  return port == controlPort || settings::isOwnPort(port, portOffset);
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
  return text::systemErrorText(error);
}

}  // namespace

ListenError::ListenError(std::uint16_t port, std::error_code error)
    : std::runtime_error("Local port " + std::to_string(port) + " cannot be opened: " + reasonOf(error)),
      code_(error) {}

std::unique_ptr<tcp::acceptor> Pop3Proxy::State::openListener(std::uint16_t port, std::optional<ListenError>& failure) {
  auto acceptor = std::make_unique<tcp::acceptor>(io);
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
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
}

// Listeners for accounts 1 to n follow the table: new accounts get a port, removed ones
// lose theirs. Sessions keep the account they started with, so none is cut.
void Pop3Proxy::State::followAccounts(const settings::AccountTable& table, std::optional<ListenError>& failure) {
  const auto count = static_cast<std::size_t>(table.NumAccount);
  std::error_code ignored;
  for (std::size_t i = count; i < listeners.size(); ++i) listeners[i]->close(ignored);
  listeners.resize(std::min(listeners.size(), count));
  accounts.clear();
  for (std::size_t i = 0; i < count; ++i) accounts.push_back(table[static_cast<int>(i) + 1]);
  while (listeners.size() < count) {
    const auto n = static_cast<int>(listeners.size()) + 1;
    listeners.push_back(openListener(static_cast<std::uint16_t>(settings::localPortOf(n) + portOffset), failure));
    acceptClient(listeners.size() - 1);
  }
}

void Pop3Proxy::listen(const settings::AccountTable& accounts, int portOffset, std::uint16_t controlPort) {
  // A port that cannot be opened does not keep the others closed: every listener that
  // can be opened is, and the first failure is reported afterwards.
  std::optional<ListenError> failure;
  state_->portOffset = portOffset;
  state_->controlPort = controlPort;
  state_->followAccounts(accounts, failure);
  state_->control = state_->openListener(controlPort, failure);
  state_->acceptControl();
  if (failure) throw *failure;
}

void Pop3Proxy::updateAccounts(const settings::AccountTable& accounts) {
  std::optional<ListenError> failure;
  state_->followAccounts(accounts, failure);
  if (failure) throw *failure;
}

void Pop3Proxy::endSessions() {
  for (auto& weak : state_->live) {
    if (auto session = weak.lock()) session->stop();
  }
  state_->live.clear();
  state_->events.lamp(activity::Lamp::Client, activity::LampImage::Idle);
  state_->events.lamp(activity::Lamp::Server, activity::LampImage::Idle);
}

Pop3Proxy::SocketStates Pop3Proxy::socketStates() const {
  SocketStates states;
  for (const auto& listener : state_->listeners) {
    states.accounts.push_back(listener->is_open() ? activity::kListening : activity::kClosed);
  }
  for (const auto& weak : state_->live) {
    const auto session = weak.lock();
    if (session && session->clientConnected() &&
        static_cast<std::size_t>(session->accountNumber()) <= states.accounts.size()) {
      states.accounts[static_cast<std::size_t>(session->accountNumber() - 1)] = activity::kConnected;
    }
  }
  if (const auto latest = state_->latest.lock()) {
    states.upstream = latest->upstreamState();
    states.upstreamEncrypted = latest->upstreamEncrypted();
  }
  states.control = state_->control && state_->control->is_open() ? activity::kListening : activity::kClosed;
  return states;
}

void Pop3Proxy::setSessionLimits(proxy::SessionLimits limits) {
  state_->limits = limits;
  state_->budget = std::make_shared<proxy::MemoryBudget>(limits.heldMemoryBytes);
}

std::size_t Pop3Proxy::heldInMemory() const { return state_->budget->inUse(); }

void Pop3Proxy::setCaFile(std::string path) { state_->caFile = std::move(path); }

void Pop3Proxy::setSafeAddresses(std::vector<std::string> addresses) { state_->safeAddresses = std::move(addresses); }

void Pop3Proxy::setJudgedMessages(std::function<void(history::JudgedMessage)> judged) {
  state_->events.judged = std::move(judged);
}

std::size_t Pop3Proxy::activeSessions() const { return state_->sessions; }

}  // namespace vorna::net
