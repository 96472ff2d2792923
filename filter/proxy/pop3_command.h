#pragma once
// What a client command line asks of the proxy: which reply it expects from the server
// (RFC 1939 3: "-ERR" is always one line; some commands answer "+OK" with a multi-line
// reply ended by a line holding only ".") and whether the proxy treats it specially.
#include <string_view>

namespace vorna::proxy {

enum class CommandKind {
  Other,
  Retr,          // the reply is a message: held, judged, released
  Capa,          // the capability list: STLS is taken out of it
  Quit,          // the session ends after its reply
  Stls,          // answered by the proxy itself: the local leg stays plain text
  AuthExchange,  // AUTH with a mechanism: "+ " challenges until the final reply (RFC 5034)
};

enum class ReplyShape { SingleLine, MultiLineOnOk };

struct Pop3Command {
  CommandKind kind = CommandKind::Other;
  ReplyShape shape = ReplyShape::SingleLine;
};

// The command on one line as the client sent it, with or without its line end. The
// keyword is matched in any letter case (RFC 1939 3); arguments mean nothing here.
Pop3Command classifyCommand(std::string_view line);

// The keyword of a line in upper case ASCII, at most eight bytes (CAPA lines, commands).
bool keywordIs(std::string_view line, std::string_view upperKeyword);

}  // namespace vorna::proxy
