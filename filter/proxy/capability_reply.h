#pragma once
// The capability list the mail client sees (RFC 2449 5): the local leg is plain text on
// loopback, so STLS is not offered there. A client that started TLS with the provider
// through the proxy would carry every message past it unseen.
#include <string>
#include <string_view>

namespace vorna::proxy {

// A complete multi-line CAPA reply without its STLS lines; every other byte as it came.
std::string withoutStls(std::string_view capaReply);

// The proxy's own answer to a client's STLS.
inline constexpr std::string_view kStlsRefused = "-ERR STLS is not available on the local connection\r\n";

}  // namespace vorna::proxy
