#pragma once
// A scripted DNS server for tests: a UDP socket on 127.0.0.1 whose script turns each
// query into the datagrams to send back (from the same socket, or from a second one).
#include <asio.hpp>
#include <functional>
#include <optional>
#include <vector>

#include "dns/packet.h"

namespace vorna::testing {

struct Datagram {
  Datagram(Bytes data, bool otherPort = false, std::optional<asio::ip::udp::endpoint> target = std::nullopt)
      : bytes(std::move(data)), fromOtherPort(otherPort), to(std::move(target)) {}
  Bytes bytes;
  bool fromOtherPort;
  std::optional<asio::ip::udp::endpoint> to;  // the sender of the query when not set
};

class UdpResponder {
 public:
  using Script = std::function<std::vector<Datagram>(const Bytes& query, const asio::ip::udp::endpoint& sender)>;

  // Replies leave after the given delay (the server's answer time).
  UdpResponder(asio::io_context& io, Script script, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
      : io_(io),
        socket_(io, {asio::ip::make_address_v4("127.0.0.1"), 0}),
        other_(io, {asio::ip::make_address_v4("127.0.0.1"), 0}),
        script_(std::move(script)),
        delay_(delay) {
    receive();
  }

  std::uint16_t port() const { return socket_.local_endpoint().port(); }
  const std::vector<Bytes>& queries() const { return queries_; }
  const std::vector<asio::ip::udp::endpoint>& senders() const { return senders_; }

 private:
  void receive() {
    socket_.async_receive_from(asio::buffer(buffer_), sender_, [this](std::error_code error, std::size_t size) {
      if (error) return;
      const Bytes query(buffer_.begin(), buffer_.begin() + static_cast<long>(size));
      queries_.push_back(query);
      senders_.push_back(sender_);
      auto replies = script_(query, sender_);
      if (delay_.count() == 0) {
        sendAll(replies, sender_);
      } else {
        auto timer = std::make_shared<asio::steady_timer>(io_, delay_);
        timer->async_wait([this, timer, replies = std::move(replies), to = sender_](std::error_code) { sendAll(replies, to); });
      }
      receive();
    });
  }

  void sendAll(const std::vector<Datagram>& replies, const asio::ip::udp::endpoint& sender) {
    for (const auto& datagram : replies) {
      auto& from = datagram.fromOtherPort ? other_ : socket_;
      std::error_code ignored;
      from.send_to(asio::buffer(datagram.bytes), datagram.to.value_or(sender), 0, ignored);
    }
  }

  asio::io_context& io_;
  asio::ip::udp::socket socket_;
  asio::ip::udp::socket other_;
  Script script_;
  std::chrono::milliseconds delay_;
  std::array<std::uint8_t, 4096> buffer_{};
  asio::ip::udp::endpoint sender_;
  std::vector<Bytes> queries_;
  std::vector<asio::ip::udp::endpoint> senders_;
};

// The reply to a query: its identifier and question, the response code, and the given
// answer records (each already encoded, owner name included).
inline Bytes replyTo(const Bytes& query, std::uint8_t rcode, std::uint16_t answers = 0, const Bytes& records = {}) {
  Bytes reply = query;
  reply[2] = 0x81;
  reply[3] = static_cast<std::uint8_t>(0x80 | rcode);
  reply[6] = static_cast<std::uint8_t>(answers >> 8);
  reply[7] = static_cast<std::uint8_t>(answers);
  reply.insert(reply.end(), records.begin(), records.end());
  return reply;
}

// An A record whose owner points back to the question name.
inline Bytes aRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return Packet().pointer(12).record(1, {a, b, c, d});
}

}  // namespace vorna::testing
