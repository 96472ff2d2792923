/*
 * Runs net::DnsClient against a local server on the port given by VORNA_TEST_DNS_PORT. All lookups
 * are started on one io_context before it runs, and the answerRowText of each answer is then
 * compared with the zone's known data.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/dns_client.h"
#include "support/fakes.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;

// The port of the dnsmasq serving bl.test, which CTest starts for this test.
std::uint16_t testServerPort() {
  const char* port = std::getenv("VORNA_TEST_DNS_PORT");
  // An unset variable gives 0, which the test reports as missing; atoi also gives 0 for text that
  // is not a number.
  return port ? static_cast<std::uint16_t>(std::atoi(port)) : 0;
}

TEST(DnsRealServer, AnswerTextsFromDnsmasq) {
  const auto port = testServerPort();
  ASSERT_NE(port, 0) << "VORNA_TEST_DNS_PORT is not set";
  struct Case {
    std::string name;
    std::uint16_t type;
    std::string answer;
  };
  const Case cases[] = {
      {"2.0.0.127.bl.test", 1, "Address: 127.0.0.2"},
      {"alias.bl.test", 1, "Address: 127.0.0.2"},
      {"nope.bl.test", 1, "Name Error"},
      {"txt.bl.test", 1, "Record Unavailable"},
      {"bl.test", 15, "Mail Exchange: 10 - mx.bl.test"},
      {"txt.bl.test", 16, "Text: listed see web"},
      {"bl.test", 6, "Owner MailBox: hostmaster@ns.bl.test"},
      {"v6.bl.test", 28, "IP6 Address: 2001:0DB8:0000:0000:0000:0000:0000:0001"},
  };
  asio::io_context io;
  RecordingDialogs dialogs;
  net::DnsClient client(io, dialogs);
  // Answers are stored by case index, so the order in which replies arrive does not matter. A
  // lookup that never calls back leaves an empty string, which fails its comparison.
  std::vector<std::string> answers(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The callback captures its own index i and writes into answers, which stays alive until
    // io.run_for returns in this same scope. Each lookup has a 3-second limit.
    client.lookup("127.0.0.1", port, cases[i].name, 3s, [&answers, i](const dns::Answer& answer) { answers[i] = dns::answerRowText(answer); },
                  cases[i].type);
  }
  // The 10-second bound covers all lookups together, since they run concurrently on this
  // io_context.
  io.run_for(10s);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i], cases[i].answer) << cases[i].name << " type " << cases[i].type;
  }
}

}  // namespace
}  // namespace vorna::testing
