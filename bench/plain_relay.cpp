// The smallest honest POP3 pass-through relay: a bench tool that shows what the platform
// charges a program that only moves the bytes between a client and its server. It listens
// on 127.0.0.1:<listen port>, connects each client to 127.0.0.1:<upstream port> and copies
// the bytes both ways as they come; it holds nothing, judges nothing and logs nothing.
//
//   plain_relay <listen port> <upstream port>            asio on one thread (completion
//                                                         ports on Windows, as the engine)
//   plain_relay <listen port> <upstream port> --threads  blocking sockets, one thread a
//                                                         direction, plain recv/send
//
// It prints "ready" once it listens and runs until it is killed.
#include <asio.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using NativeSocket = SOCKET;
constexpr NativeSocket kNoSocket = INVALID_SOCKET;
void closeSocket(NativeSocket s) { closesocket(s); }
constexpr int kShutdownWrite = SD_SEND;
constexpr int kShutdownBoth = SD_BOTH;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using NativeSocket = int;
constexpr NativeSocket kNoSocket = -1;
void closeSocket(NativeSocket s) { close(s); }
constexpr int kShutdownWrite = SHUT_WR;
constexpr int kShutdownBoth = SHUT_RDWR;
#endif

namespace {

constexpr std::size_t kChunk = 64 * 1024;
using asio::ip::tcp;

// One direction of a relayed connection: read what has come, write all of it, again.
// At the end of the stream the write side is shut down, so the peer sees it too.
class Pump : public std::enable_shared_from_this<Pump> {
 public:
  Pump(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) : from_(std::move(from)), to_(std::move(to)) {}

  void start() { read(); }

 private:
  void read() {
    from_->async_read_some(asio::buffer(buffer_), [self = shared_from_this()](std::error_code error, std::size_t n) {
      if (error) return self->finish();
      asio::async_write(*self->to_, asio::buffer(self->buffer_.data(), n),
                        [self](std::error_code writeError, std::size_t) {
                          if (writeError) return self->finish();
                          self->read();
                        });
    });
  }

  void finish() {
    std::error_code ignored;
    to_->shutdown(tcp::socket::shutdown_send, ignored);
    from_->shutdown(tcp::socket::shutdown_receive, ignored);
  }

  std::shared_ptr<tcp::socket> from_, to_;
  std::array<char, kChunk> buffer_{};
};

void relayWithAsio(asio::io_context& io, tcp::acceptor& acceptor, tcp::endpoint upstream) {
  acceptor.async_accept([&io, &acceptor, upstream](std::error_code error, tcp::socket accepted) {
    if (!error) {
      auto client = std::make_shared<tcp::socket>(std::move(accepted));
      auto server = std::make_shared<tcp::socket>(io);
      client->set_option(tcp::no_delay(true));
      server->async_connect(upstream, [client, server](std::error_code connectError) {
        if (connectError) return;
        server->set_option(tcp::no_delay(true));
        std::make_shared<Pump>(client, server)->start();
        std::make_shared<Pump>(server, client)->start();
      });
    }
    relayWithAsio(io, acceptor, upstream);
  });
}

sockaddr_in loopback(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// One direction of a relayed connection on its own thread. A failed write ends both
// directions, so the other thread's blocking read returns too.
void copyBlocking(NativeSocket from, NativeSocket to) {
  std::array<char, kChunk> buffer{};
  for (;;) {
    auto n = static_cast<int>(recv(from, buffer.data(), static_cast<int>(buffer.size()), 0));
    if (n <= 0) break;
    for (int sent = 0; sent < n;) {
      auto m = static_cast<int>(send(to, buffer.data() + sent, n - sent, 0));
      if (m <= 0) {
        shutdown(from, kShutdownBoth);
        shutdown(to, kShutdownBoth);
        return;
      }
      sent += m;
    }
  }
  shutdown(to, kShutdownWrite);
}

void relayWithThreads(NativeSocket listener, unsigned short upstreamPort) {
  for (;;) {
    NativeSocket client = accept(listener, nullptr, nullptr);
    if (client == kNoSocket) continue;
    std::thread([client, upstreamPort] {
      NativeSocket server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      sockaddr_in address = loopback(upstreamPort);
      int on = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      setsockopt(server, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::thread toServer(copyBlocking, client, server);
        copyBlocking(server, client);
        toServer.join();
      }
      closeSocket(server);
      closeSocket(client);
    }).detach();
  }
}

int runThreads(unsigned short listenPort, unsigned short upstreamPort) {
#ifdef _WIN32
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
#endif
  NativeSocket listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = loopback(listenPort);
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 128) != 0) {
    std::fprintf(stderr, "cannot listen on port %u\n", listenPort);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  relayWithThreads(listener, upstreamPort);
  return 0;
}

int runAsio(unsigned short listenPort, unsigned short upstreamPort) {
  asio::io_context io(1);
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), listenPort));
  std::printf("ready\n");
  std::fflush(stdout);
  relayWithAsio(io, acceptor, tcp::endpoint(asio::ip::address_v4::loopback(), upstreamPort));
  io.run();
  return 0;
}

unsigned short portArgument(const char* text) {
  long port = std::strtol(text, nullptr, 10);
  return port > 0 && port < 65536 ? static_cast<unsigned short>(port) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned short listenPort = argc >= 3 ? portArgument(argv[1]) : 0;
  unsigned short upstreamPort = argc >= 3 ? portArgument(argv[2]) : 0;
  bool threads = argc == 4 && std::strcmp(argv[3], "--threads") == 0;
  if (!listenPort || !upstreamPort || argc > 4 || (argc == 4 && !threads)) {
    std::fprintf(stderr, "usage: plain_relay <listen port> <upstream port> [--threads]\n");
    return 2;
  }
  try {
    return threads ? runThreads(listenPort, upstreamPort) : runAsio(listenPort, upstreamPort);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plain_relay: %s\n", e.what());
    return 1;
  }
}
