#pragma once
// The other side of the control port: what VORNA.exe /quit and /restore send to a
// filter that runs, as an uninstaller or an upgrade would.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace vorna::net {

// Connects to the control port on 127.0.0.1, sends the text and waits until the filter
// closes the connection (it does once it has read a command). Connections refused are
// tried again until `patience` has passed: a filter that is starting opens the port
// late. True when the text was sent and the filter closed the connection after it.
bool sendControlText(std::uint16_t port, std::string_view text, std::chrono::milliseconds patience);

}  // namespace vorna::net
