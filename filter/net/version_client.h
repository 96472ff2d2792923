#pragma once
// The version check's exchange with the vendor's server, on the engine's io_context: connect, send the request line, gather the reply.
//
//   check ──> connecting ──> connected: request sent ──> reply gathered ──> Answered
//                 │                        │               (CR LF, close or 256 bytes)
//                 └─ refused, unreachable  └─ error, close before a reply, no reply ─> Failed
//                    ──> Unreachable            (a reply that is none is Failed too)
//
// One time limit covers the connection and the reply together; its expiry is a failed
// check. The outcome is handed to done once, on the io_context's thread.
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "version/version_check.h"

namespace vorna::net {

inline constexpr std::chrono::seconds kVersionCheckLimit{10};

struct VersionServer {
  std::string address;  // dotted IPv4
  std::uint16_t port = 0;
};

// "host:port" as the VersionServer setting writes it; nothing when it is not that.
std::optional<VersionServer> parseVersionServer(const std::string& text);

class VersionClient {
 public:
  using Handler = std::function<void(const version::CheckOutcome&)>;

  explicit VersionClient(asio::io_context& io);
  ~VersionClient();

  void check(const VersionServer& server, const version::Request& request, Handler done,
             std::chrono::milliseconds limit = kVersionCheckLimit);

  // The socket's state code for the control panel's "Aggiornamenti" row.
  int stateCode() const;

 private:
  class Exchange;

  asio::io_context& io_;
  std::shared_ptr<int> state_;
  std::shared_ptr<Exchange> current_;
};

}  // namespace vorna::net
