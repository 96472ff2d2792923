#pragma once
// A scripted POP3 server for tests (RFC 1939 subset): USER, PASS, STAT, LIST, RETR, DELE,
// QUIT, on 127.0.0.1. Replies to RETR are written in pieces of a chosen size, each its
// own write with TCP_NODELAY and a short pause, so the proxy sees them as separate
// chunks. "RETR" of a missing message answers "-ERR"; "DROP" closes the connection;
// "CAPA" lists USER and UIDL (no STLS); "STLS" is refused (the server has no TLS). Every
// command line is kept for the test.
#include <asio.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorna::testing {

class Pop3TestServer {
 public:
  Pop3TestServer(asio::io_context& io, std::vector<std::string> messages, std::size_t piece = 1 << 20)
      : io_(io), acceptor_(io, {asio::ip::make_address_v4("127.0.0.1"), 0}), messages_(std::move(messages)),
        piece_(piece) {
    accept();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  std::size_t connections() const { return connections_; }
  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // A reply to RETR: status line, the message, the end line (no dot-stuffing needed for
  // the test messages).
  static std::string retrReply(const std::string& message) {
    return "+OK " + std::to_string(message.size()) + " octets\r\n" + message + ".\r\n";
  }

 private:
  struct Connection : std::enable_shared_from_this<Connection> {
    Connection(Pop3TestServer& owner, asio::ip::tcp::socket s) : server(owner), socket(std::move(s)), timer(owner.io_) {}
    Pop3TestServer& server;
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    asio::streambuf input;
    std::deque<std::string> out;
    bool closing = false;

    void start() {
      socket.set_option(asio::ip::tcp::no_delay(true));
      send({"+OK test server ready\r\n"});
      read();
    }
    void read() {
      asio::async_read_until(socket, input, "\r\n", [self = shared_from_this()](std::error_code error, std::size_t n) {
        if (error) return;
        std::string line(asio::buffers_begin(self->input.data()), asio::buffers_begin(self->input.data()) + static_cast<long>(n) - 2);
        self->input.consume(n);
        self->answer(line);
        if (!self->closing) self->read();
      });
    }
    void answer(const std::string& line) {
      {
        std::lock_guard lock(server.mutex_);
        server.received_.push_back(line);
      }
      auto verb = line.substr(0, 4);  // keywords in any letter case (RFC 1939 3)
      for (auto& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (verb == "QUIT") {
        closing = true;
        return send({"+OK bye\r\n"});
      }
      if (verb == "DROP") {
        closing = true;
        std::error_code ignored;
        socket.close(ignored);
        return;
      }
      if (verb == "STLS") return send({"-ERR no TLS here\r\n"});
      if (verb == "CAPA") return send({"+OK\r\nUSER\r\nUIDL\r\n.\r\n"});
      if (verb == "STAT") return send({"+OK " + std::to_string(server.messages_.size()) + " 0\r\n"});
      if (verb == "RETR") {
        const auto n = static_cast<std::size_t>(std::atoi(line.c_str() + 5));
        if (n < 1 || n > server.messages_.size()) return send({"-ERR no such message\r\n"});
        const auto reply = retrReply(server.messages_[n - 1]);
        std::vector<std::string> pieces;
        for (std::size_t i = 0; i < reply.size(); i += server.piece_) pieces.push_back(reply.substr(i, server.piece_));
        return send(pieces);
      }
      send({"+OK\r\n"});
    }
    void send(const std::vector<std::string>& pieces) {
      const bool idle = out.empty();
      out.insert(out.end(), pieces.begin(), pieces.end());
      if (idle) writeNext();
    }
    void writeNext() {
      asio::async_write(socket, asio::buffer(out.front()), [self = shared_from_this()](std::error_code error, std::size_t) {
        if (error) return;
        self->out.pop_front();
        if (self->out.empty()) {
          if (self->closing) {
            std::error_code ignored;
            self->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            self->socket.close(ignored);
          }
          return;
        }
        self->timer.expires_after(std::chrono::microseconds(200));
        self->timer.async_wait([self](std::error_code) { self->writeNext(); });
      });
    }
  };

  void accept() {
    acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
      if (error) return;
      ++connections_;
      std::make_shared<Connection>(*this, std::move(socket))->start();
      accept();
    });
  }

  asio::io_context& io_;
  asio::ip::tcp::acceptor acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::vector<std::string> messages_;
  std::size_t piece_;
  std::size_t connections_ = 0;
};

}  // namespace vorna::testing
