#pragma once
// The filter's own listeners, which an account's server must never be: the filter would
// connect to itself, each connection opening the next, without end. They listen on the
// loopback interface only, so only a loopback address reaches them.
#include <optional>
#include <string_view>

#include "settings/account_table.h"

namespace vorna::settings {

inline constexpr int kControlPort = 7000;
inline constexpr int kLastLocalPort = kFirstLocalPort + kMaxAccounts - 1;  // 7550

// The control port or an account port (7501 to 7550), all moved by portOffset (tests).
bool isOwnPort(int port, int portOffset = 0);

// A server text that names this machine's loopback interface: localhost (and names under
// .localhost), a 127.x.x.x or 0.0.0.0 address, ::1. The proxy checks again the address a
// name resolves to.
bool isLoopbackName(std::string_view server);

// A port text as the proxy reads it: 1 to 65535 in at most five digits.
std::optional<int> portNumberOf(std::string_view text);

// Whether an account with this server and port would reach the filter itself.
bool pointsAtFilter(std::string_view server, std::string_view port);

}  // namespace vorna::settings
