// startTls for a build without a TLS library: every attempt fails plainly, never falling
// back to an unencrypted connection.
#include "net/upstream_stream.h"

namespace vorna::net {

void startTls(asio::ip::tcp::socket& socket, const TlsSettings&, TlsDone done) {
  asio::post(socket.get_executor(), [done = std::move(done)] {
    done(nullptr, TlsFailure{TlsFailureKind::Unavailable, "this build has no TLS"});
  });
}

}  // namespace vorna::net
