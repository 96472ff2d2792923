#pragma once
// A version server of the tests' own on 127.0.0.1: it accepts one connection, reads the
// request line (kept for the test), then plays its script: pieces of reply with pauses
// between them, and a close at the end or silence.
#include <asio.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vorna::testing {

struct VersionServerScript {
  std::vector<std::string> pieces;         // sent one after another
  std::chrono::milliseconds pause{0};      // between the request and each piece
  bool closeAfter = true;                  // false: the connection stays open, silent
};

class ScriptedVersionServer {
 public:
  ScriptedVersionServer(asio::io_context& io, VersionServerScript script)
      : acceptor_(io, {asio::ip::make_address_v4("127.0.0.1"), 0}), timer_(io), script_(std::move(script)) {
    acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
      if (error) return;
      socket_ = std::make_unique<asio::ip::tcp::socket>(std::move(socket));
      readRequest();
    });
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  const std::string& request() const { return request_; }

 private:
  // The request has no terminator: it is whatever came in the first read.
  void readRequest() {
    socket_->async_read_some(asio::buffer(buffer_), [this](std::error_code error, std::size_t n) {
      if (error) return;
      request_.assign(buffer_.data(), n);
      play(0);
    });
  }
  void play(std::size_t next) {
    timer_.expires_after(script_.pause);
    timer_.async_wait([this, next](std::error_code error) {
      if (error) return;
      if (next == script_.pieces.size()) {
        if (script_.closeAfter) socket_->close();
        return;
      }
      asio::write(*socket_, asio::buffer(script_.pieces[next]));
      play(next + 1);
    });
  }

  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer timer_;
  VersionServerScript script_;
  std::unique_ptr<asio::ip::tcp::socket> socket_;
  std::array<char, 512> buffer_{};
  std::string request_;
};

}  // namespace vorna::testing
