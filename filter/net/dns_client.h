#pragma once
// The DNS client's transport: one UDP query per lookup, sent from a socket of the
// client's pool (net/dns_socket_pool.h) on the engine's io_context, completing once with
// the lookup's answer.
//
//   lookup ──> [resolving] ──> send ──> waiting ──> reply matched ──> its answer
//                  │              │          │ └──> error event ───> Failure (number, text)
//                  └─ unusable ───┴──> Failure (0, "Invalid DNS server")
//                                            └────> time limit ────> Silence
//
// Without a reply after kResendAfter the same query (same identifier) goes once more.
//
// A datagram is the reply only when it comes from the server's address and port, is a
// response, carries the query's identifier (random for each query) and the same
// question; anything else, malformed datagrams included, is ignored and the lookup
// goes on waiting.
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "dns/answer.h"
#include "ports/dialogs.h"

namespace vorna::net {

inline constexpr std::chrono::milliseconds kResendAfter{1000};

class DnsClient {
 public:
  // The answer, with the time to live of the record that gave it (0 when none did).
  using Handler = std::function<void(const dns::Answer& answer)>;

  DnsClient(asio::io_context& io, Dialogs& dialogs);
  ~DnsClient();

  // Asks server (a dotted address or a host name) at port for QueryName (type A unless
  // told) and calls done once, on the io_context's thread, with the answer.
  void lookup(const std::string& server, std::uint16_t port, const std::string& QueryName,
              std::chrono::milliseconds limit, Handler done, std::uint16_t type = 1);

  // The state code of the socket of the latest lookup (0 closed, 1 open, 9 error).
  int stateCode() const;

 private:
  struct Shared;
  class Lookup;

  asio::io_context& io_;
  Dialogs& dialogs_;
  std::shared_ptr<Shared> shared_;
  std::mt19937 identifiers_;
};

}  // namespace vorna::net
