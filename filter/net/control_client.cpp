#include "net/control_client.h"

#include <asio.hpp>
#include <thread>

namespace vorna::net {

bool sendControlText(std::uint16_t port, std::string_view text, std::chrono::milliseconds patience) {
  using asio::ip::tcp;
  const auto until = std::chrono::steady_clock::now() + patience;
  asio::io_context io;
  for (;;) {
    tcp::socket socket(io);
    std::error_code error;
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), port}, error);
    if (!error) {
      asio::write(socket, asio::buffer(text.data(), text.size()), error);
      if (error) return false;
      socket.shutdown(tcp::socket::shutdown_send, error);
      // The filter reads until the command is whole, then closes: the end of the stream
      // says it was read. It closes any connection within seconds, so this read ends.
      char ignored[64];
      while (!error) socket.read_some(asio::buffer(ignored), error);
      return error == asio::error::eof || error == asio::error::connection_reset;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace vorna::net
