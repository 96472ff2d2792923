#pragma once
// Whether the first line a local port receives is an HTTP request line (RFC 9112 3:
// method SP request-target SP HTTP-version CRLF). A web page can make the browser send
// one to any port of 127.0.0.1, never anything else first: the control port ignores such
// a connection, and an account port closes it before any upstream connection. A POP3
// client says nothing before the greeting; the control command is one word.
#include <string_view>

namespace vorna::proxy {

enum class FirstLine {
  NeedMore,  // what came so far could still begin a request line
  Http,      // a request line (or one so long that it is taken for one)
  Other,     // no request line
};

// The text received so far, from the connection's first byte.
FirstLine classifyFirstLine(std::string_view text);

}  // namespace vorna::proxy
