#pragma once
// What the proxy's listeners and sessions share, on the engine thread. Internal to the
// proxy: pop3_proxy.cpp and proxy_session.cpp.
#include <asio.hpp>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fs/temporary_file.h"
#include "net/pop3_proxy.h"
#include "proxy/pop3_session.h"

namespace vorna::net {

class ProxySession;

struct Pop3Proxy::State : std::enable_shared_from_this<Pop3Proxy::State> {
  asio::io_context& io;
  BlocklistService& analysis;
  ProxyEvents events;
  proxy::SessionLimits limits;
  // The memory every session's held messages share (limits.heldMemoryBytes).
  std::shared_ptr<proxy::MemoryBudget> budget = std::make_shared<proxy::MemoryBudget>(limits.heldMemoryBytes);
  fs::TemporaryFileOpener openFile = fs::openTemporaryFile;  // for the held messages' files
  std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> listeners;
  std::unique_ptr<asio::ip::tcp::acceptor> control;
  std::vector<settings::Account> accounts;
  std::vector<std::string> safeAddresses;
  std::string caFile;  // extra trusted roots for TLS to the servers
  asio::steady_timer resetTimer;
  std::atomic<std::size_t> sessions{0};  // read by other threads (tests, the UI)
  std::vector<std::weak_ptr<ProxySession>> live;  // for endSessions and the states
  std::weak_ptr<ProxySession> latest;

  State(asio::io_context& context, BlocklistService& service, ProxyEvents handlers)
      : io(context), analysis(service), events(std::move(handlers)), resetTimer(context) {}

  int portOffset = 0;
  std::uint16_t controlPort = kControlPort;

  // Live sessions of an account, with their clients still connected.
  int sessionsOf(int accountNumber);
  // Whether a connection there would reach one of the filter's own listeners: its control
  // port or an account port, on a loopback (or unspecified) address.
  bool isOwnListener(const asio::ip::tcp::endpoint& endpoint) const;

  std::unique_ptr<asio::ip::tcp::acceptor> openListener(std::uint16_t port, std::optional<ListenError>& failure);
  void followAccounts(const settings::AccountTable& table, std::optional<ListenError>& failure);
  void acceptClient(std::size_t index);
  void acceptControl();
  void sessionEnded();
};

}  // namespace vorna::net
