#include <gtest/gtest.h>

#include <string>

#include "proxy/http_request_line.h"

namespace vorna::testing {
namespace {

using proxy::FirstLine;

TEST(FirstLine, HttpRequestLinesAreKnownWhileOtherFirstWordsAreNot) {
  struct Case {
    std::string text;
    FirstLine expected;
  };
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nHost: 127.0.0.1:7000\r\n", FirstLine::Http},
      {"GET /index.html HTTP/1.0\n", FirstLine::Http},
      {"OPTIONS * HTTP/1.1\r\n", FirstLine::Http},
      {"PRI * HTTP/2.0\r\n", FirstLine::Http},
      {"GET /?a=1", FirstLine::NeedMore},            // the line goes on
      {"POST / HTTP/1.", FirstLine::NeedMore},
      {"POST", FirstLine::NeedMore},
      {"", FirstLine::NeedMore},
      {"GET /" + std::string(5000, 'a'), FirstLine::Http},  // too long to wait for: taken for one
      {"USER me\r\n", FirstLine::Other},             // a client that did not wait for the greeting
      {"CAPA\r\n", FirstLine::Other},
      {"###FBCGL####HMIVKU###DBWPZNKDP###", FirstLine::Other},  // the control command: no method
      {"###FBCGL####HMI", FirstLine::NeedMore},      // ... which it could still be
      {"GET / HTTP/1.1x", FirstLine::Other},
      {"GET / FTP/1.1\r\n", FirstLine::Other},
      {"GET  / HTTP/1.1\r\n", FirstLine::Other},
      {" GET / HTTP/1.1\r\n", FirstLine::Other},
      {"GET / HTTP/1.1 extra\r\n", FirstLine::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxy::classifyFirstLine(c.text), c.expected) << c.text.substr(0, 40);
    // Fed a byte at a time, no prefix decides otherwise than the whole.
    for (std::size_t n = 1; n < c.text.size(); ++n) {
      const auto prefix = proxy::classifyFirstLine(c.text.substr(0, n));
      if (prefix != FirstLine::NeedMore) {
        EXPECT_EQ(prefix, c.expected) << c.text.substr(0, 40) << " cut at " << n;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace vorna::testing
