#pragma once
// The state codes of the program's sockets, 0 to 9, and their names as the control
// panel shows them. The engine reports them; the control panel's model draws them.
#include <string_view>
#include <vector>

namespace vorna::activity {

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

// The state codes of the sockets the control panel's socket grid shows.
struct SocketStates {
  std::vector<int> accounts;  // one per account port, in account order
  int upstream = 0;           // the connection to the real POP3 server
  int dns = 0;                // the DNS socket
  int versionCheck = 0;       // the version-check connection
  int control = 0;            // the control listener
  bool upstreamEncrypted = false;  // the connection to the real server runs TLS
  bool versionCheckOff = false;    // no version server is named: no check is made
};

}  // namespace vorna::activity
