#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>

namespace vorna::testing {
namespace {

// The networking library works on this platform: a datagram to ourselves on loopback
// arrives through the event loop, and a timer fires.
TEST(AsioLoopback, DatagramAndTimerCompleteOnTheEventLoop) {
  asio::io_context io;
  asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
  const auto self = socket.local_endpoint();

  std::array<char, 16> buffer{};
  std::size_t received = 0;
  socket.async_receive(asio::buffer(buffer), [&](std::error_code error, std::size_t size) {
    ASSERT_FALSE(error) << error.message();
    received = size;
  });
  socket.send_to(asio::buffer(std::string_view("ping")), self);

  bool fired = false;
  asio::steady_timer timer(io, std::chrono::milliseconds(10));
  timer.async_wait([&](std::error_code error) { fired = !error; });

  io.run_for(std::chrono::seconds(5));
  EXPECT_EQ(std::string(buffer.data(), received), "ping");
  EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace vorna::testing
