#pragma once
// The state codes of the program's sockets, 0 to 9, and their names as the control
// panel shows them.
#include <string_view>

namespace vorna::net {

enum SocketState : int {
  kClosed = 0,
  kOpen = 1,
  kListening = 2,
  kConnectionPending = 3,
  kResolvingHost = 4,
  kHostResolved = 5,
  kConnecting = 6,
  kConnected = 7,
  kClosing = 8,
  kError = 9,
};

constexpr std::string_view socketStateName(int code) {
  constexpr std::string_view kNames[] = {"sckClosed",        "sckOpen",          "sckListening", "sckConnectionPending",
                                         "sckResolvingHost", "sckHostResolved",  "sckConnecting", "sckConnected",
                                         "sckClosing",       "sckError"};
  return code >= 0 && code <= 9 ? kNames[code] : std::string_view{};
}

}  // namespace vorna::net
