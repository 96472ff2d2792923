#pragma once
// UDP sockets for DNS lookups, reused from one lookup to the next. Opening, binding and
// closing a socket for every lookup costs more than the lookup itself under Wine (seven
// wineserver requests of about fifteen), and a message with a relay address costs
// sixteen lookups.
//
// Each socket is bound to a source port of its own, chosen by the system, and serves
// one lookup at a time; it keeps one receive waiting for as long as it is open and hands
// each datagram to the lookup using it, or drops it when none is. A lookup still checks
// every datagram (sender, identifier, question), so a late reply to an earlier lookup on
// the same socket is ignored like any stray datagram. A socket is closed after
// kQueriesPerSocket lookups, so the source port changes now and then, and at once after
// a socket error.
#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vorna::net {

inline constexpr int kQueriesPerSocket = 100;
inline constexpr std::size_t kIdleDnsSockets = 16;  // a message's lookups

class DnsSocket : public std::enable_shared_from_this<DnsSocket> {
 public:
  // A datagram (with its sender) or the socket's error, for the lookup using the socket.
  using Receiver = std::function<void(std::error_code error, std::span<const std::uint8_t> datagram,
                                      const asio::ip::udp::endpoint& sender)>;

  explicit DnsSocket(asio::io_context& io);

  // Opens and binds the socket and starts receiving; false when the system refuses.
  bool open();
  void close();

  void use(Receiver receiver);
  void release();
  void sendTo(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& to, asio::error_code& error);

  int uses() const { return uses_; }
  bool broken() const { return broken_; }

 private:
  void receive();

  asio::ip::udp::socket socket_;
  asio::ip::udp::endpoint sender_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // the largest datagram; touched only as far as written
  Receiver receiver_;
  int uses_ = 0;
  bool broken_ = false;
};

class DnsSocketPool {
 public:
  explicit DnsSocketPool(asio::io_context& io) : io_(io) {}
  ~DnsSocketPool();

  // An idle socket, or a newly opened one; null when none can be opened.
  std::shared_ptr<DnsSocket> take();
  // Kept for the next lookup while it is sound, below its use limit and the pool has room;
  // closed otherwise.
  void giveBack(std::shared_ptr<DnsSocket> socket);

 private:
  asio::io_context& io_;
  std::vector<std::shared_ptr<DnsSocket>> idle_;
};

}  // namespace vorna::net
