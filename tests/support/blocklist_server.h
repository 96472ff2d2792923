#pragma once
// A scripted blocklist server: answers each query by its name through a rule, after a
// delay, or stays silent.
#include <functional>
#include <optional>
#include <string>

#include "dns/dns_message.h"
#include "support/udp_responder.h"

namespace vorna::testing {

// What the server says for a name: an address (listed or not), "no such name", or
// nothing at all.
struct BlocklistAnswer {
  enum class Kind { Address, NameError, Silence } kind = Kind::NameError;
  std::array<std::uint8_t, 4> address{127, 0, 0, 2};
};

using BlocklistRule = std::function<BlocklistAnswer(const std::string& queryName)>;

inline std::string questionName(const Bytes& query) {
  const auto message = dns::ParseMessage(query);
  return message ? message->questions.front().name : std::string();
}

inline UdpResponder::Script blocklistScript(BlocklistRule rule, std::uint32_t ttl = 600) {
  return [rule = std::move(rule), ttl](const Bytes& query, const auto&) {
    const auto answer = rule(questionName(query));
    std::vector<Datagram> replies;
    if (answer.kind == BlocklistAnswer::Kind::Address) {
      const auto& a = answer.address;
      replies.push_back({replyTo(query, 0, 1, Packet().pointer(12).record(1, {a[0], a[1], a[2], a[3]}, ttl))});
    } else if (answer.kind == BlocklistAnswer::Kind::NameError) {
      replies.push_back({replyTo(query, 3)});
    }
    return replies;
  };
}

}  // namespace vorna::testing
