#include "net/dns_socket_pool.h"

#include <utility>

namespace vorna::net {
namespace {

constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

DnsSocket::DnsSocket(asio::io_context& io) : socket_(io), buffer_(new std::uint8_t[kLargestDatagram]) {}

bool DnsSocket::open() {
  asio::error_code error;
  socket_.open(asio::ip::udp::v4(), error);
  if (!error) socket_.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), 0), error);
  if (error) {
    close();
    return false;
  }
  receive();
  return true;
}

void DnsSocket::close() {
  broken_ = true;
  receiver_ = nullptr;
  asio::error_code ignored;
  socket_.close(ignored);
}

void DnsSocket::use(Receiver receiver) {
  ++uses_;
  receiver_ = std::move(receiver);
}

void DnsSocket::release() { receiver_ = nullptr; }

void DnsSocket::sendTo(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& to,
                       asio::error_code& error) {
  socket_.send_to(asio::buffer(datagram.data(), datagram.size()), to, 0, error);
}

// One receive waits as long as the socket is open. The lookup told of a datagram may end,
// give the socket back and another lookup may take it, all before the next receive starts.
void DnsSocket::receive() {
  socket_.async_receive_from(asio::buffer(buffer_.get(), kLargestDatagram), sender_,
                             [self = shared_from_this()](std::error_code error, std::size_t size) {
                               if (error == asio::error::operation_aborted || !self->socket_.is_open()) return;
                               if (error) self->broken_ = true;
                               if (self->receiver_) {
                                 auto receiver = self->receiver_;  // it may release the socket
                                 receiver(error, {self->buffer_.get(), error ? 0 : size}, self->sender_);
                               }
                               if (!self->broken_) self->receive();
                             });
}

DnsSocketPool::~DnsSocketPool() {
  for (auto& socket : idle_) socket->close();
}

std::shared_ptr<DnsSocket> DnsSocketPool::take() {
  while (!idle_.empty()) {
    auto socket = std::move(idle_.back());
    idle_.pop_back();
    if (!socket->broken()) return socket;  // an error may have come while it was idle
    socket->close();
  }
  auto socket = std::make_shared<DnsSocket>(io_);
  return socket->open() ? socket : nullptr;
}

void DnsSocketPool::giveBack(std::shared_ptr<DnsSocket> socket) {
  socket->release();
  if (socket->broken() || socket->uses() >= kQueriesPerSocket || idle_.size() >= kIdleDnsSockets) {
    socket->close();
    return;
  }
  idle_.push_back(std::move(socket));
}

}  // namespace vorna::net
