/*
 * Filters a CAPA reply line by line, copying the status line and every later line that keywordIs
 * does not match to STLS.
 */
#include "proxy/capability_reply.h"

#include "proxy/pop3_command.h"

namespace vorna::proxy {

std::string withoutStls(std::string_view capaReply) {
  std::string kept;
  kept.reserve(capaReply.size());
  bool statusLine = true;
  while (!capaReply.empty()) {
    const auto lf = capaReply.find('\n');
    // Each line keeps its LF, and a last line without one is taken whole, so kept bytes are
    // unchanged.
    const auto line = capaReply.substr(0, lf == std::string_view::npos ? capaReply.size() : lf + 1);
    capaReply.remove_prefix(line.size());
    // The status line is kept without being checked.
    if (statusLine || !keywordIs(line, "STLS")) kept += line;
    statusLine = false;
  }
  return kept;
}

}  // namespace vorna::proxy
