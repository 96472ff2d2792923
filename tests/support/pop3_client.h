#pragma once
// A blocking POP3 client for tests, to run on a thread of its own: it reads exactly the
// replies it asks for and keeps every byte received.
#include <asio.hpp>
#include <string>

namespace vorna::testing {

class Pop3Client {
 public:
  explicit Pop3Client(std::uint16_t port) : socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  }

  // The next single-line reply (up to and with CR LF).
  std::string line() { return readUntil("\r\n"); }

  // Sends a command and returns its one-line reply.
  std::string command(const std::string& text) {
    send(text + "\r\n");
    return line();
  }

  // RETR n: the whole reply, through the end line, or a single "-ERR" line.
  std::string retrieve(int n) {
    send("RETR " + std::to_string(n) + "\r\n");
    std::string reply = readUntil("\r\n");
    if (reply.rfind("-ERR", 0) == 0) return reply;
    return reply + readUntil("\r\n.\r\n", reply.size() - 2);
  }

  void send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }

  // Everything until the other side closes the connection.
  std::string readAll() {
    std::error_code end;
    asio::read(socket_, buffer_, end);
    std::string text(asio::buffers_begin(buffer_.data()), asio::buffers_end(buffer_.data()));
    buffer_.consume(text.size());
    return text;
  }

  // A multi-line reply through its end line.
  std::string readUntilEndLine() { return readUntil("\r\n.\r\n"); }

  // True when the other side has closed the connection (after what was read).
  bool closedByPeer() {
    std::error_code error;
    char byte;
    socket_.read_some(asio::buffer(&byte, 1), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
  }

 private:
  // Reads until `delimiter` ends the text read (counting `already` bytes of context).
  std::string readUntil(const std::string& delimiter, std::size_t = 0) {
    const auto n = asio::read_until(socket_, buffer_, delimiter);
    std::string text(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + static_cast<long>(n));
    buffer_.consume(n);
    return text;
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  asio::streambuf buffer_;
};

}  // namespace vorna::testing
