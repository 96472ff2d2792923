#pragma once
// The only change the filter makes to a message: a spam message gets "VORNA:" after the
// first "Subject:" (else "SUBJECT:", else a tag line at the end of the body) and a last
// line "Motivo Scarto: " with the reason, before its end line.
#include <string>
#include <string_view>

namespace vorna::proxy {

// message is a complete reply to RETR ending with CR LF "." CR LF.
void rewriteSpam(std::string& message, std::string_view Motivo);

}  // namespace vorna::proxy
