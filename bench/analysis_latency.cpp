// How long a message waits for its verdict while its relays are looked up in the 16
// blocklists: five unlisted relay addresses, against a DNS server on loopback that
// answers in 20 ms, and against one that never answers (3-second limit per lookup).
// Prints the figures; each run starts with an empty cache.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "net/blocklist_service.h"
#include "support/blocklist_server.h"
#include "support/fakes.h"

using namespace vorna;
using namespace std::chrono_literals;

namespace {

const std::string kMessage =
    "+OK\r\n"
    "Received: from a [198.51.100.1]\r\nReceived: from b [198.51.100.2]\r\nReceived: from c [198.51.100.3]\r\n"
    "Received: from d [198.51.100.4]\r\nReceived: from e [198.51.100.5]\r\n"
    "From: <sender@example.org>\r\nSubject: benchmark\r\n\r\nhello\r\n.\r\n";

struct Run {
  double seconds;
  std::size_t lookups;
};

Run timeOneMessage(std::chrono::milliseconds answerDelay, bool silent) {
  asio::io_context io;
  testing::RecordingDialogs dialogs;
  net::DnsClient dns(io, dialogs);
  net::BlocklistService service(io, dns, [](const analysis::BlocklistRow&) {});
  testing::UdpResponder server(io, testing::blocklistScript([silent](const std::string&) {
                                 return testing::BlocklistAnswer{silent ? testing::BlocklistAnswer::Kind::Silence
                                                                        : testing::BlocklistAnswer::Kind::NameError};
                               }),
                               answerDelay);
  service.setServer("127.0.0.1", server.port());
  std::optional<analysis::Verdict> verdict;
  const auto started = std::chrono::steady_clock::now();
  service.analyse(kMessage, {}, [&](const analysis::Verdict& v) { verdict = v; });
  while (!verdict && io.run_one_for(30s)) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return {seconds, service.lookupsSent()};
}

}  // namespace

int main() {
  std::vector<double> answered;
  std::size_t lookups = 0;
  for (int i = 0; i < 9; ++i) {
    const auto run = timeOneMessage(20ms, false);
    answered.push_back(run.seconds);
    lookups = run.lookups;
  }
  std::sort(answered.begin(), answered.end());
  std::printf("5 unlisted relays, server answering in 20 ms: median %.3f s, worst %.3f s over %zu runs "
              "(%zu lookups; one after another: %.2f s; target < 0.1 s)\n",
              answered[answered.size() / 2], answered.back(), answered.size(), lookups, static_cast<double>(lookups) * 0.020);
  const auto silent = timeOneMessage(0ms, true);
  std::printf("5 unlisted relays, silent server, 3 s limit: %.3f s (%zu lookups; one after another: %.0f s; "
              "target < 3.5 s)\n",
              silent.seconds, silent.lookups, static_cast<double>(silent.lookups) * 3.0);
}
