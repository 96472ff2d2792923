/*
 * Sorts a client command line by its keyword, matched in any letter case after trailing CR and LF
 * are dropped, into the reply shape the session expects and its special handling; LIST, UIDL and
 * AUTH also depend on whether an argument follows.
 */
#include "proxy/pop3_command.h"

#include "text/ascii.h"

namespace vorna::proxy {
namespace {

// Strips every trailing CR or LF, so "CAPA\r\n", "CAPA\n" and "CAPA" all give "CAPA".
std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view keywordOf(std::string_view line) {
  // With no space or tab, npos makes substr keep the whole line as the keyword.
  const auto end = line.find_first_of(" \t");
  return line.substr(0, end);
}

bool hasArgument(std::string_view line) {
  const auto rest = line.substr(keywordOf(line).size());
  // "LIST 3" leaves " 3", which has a non-blank byte, so true; "LIST  " leaves only blanks, so
  // false.
  return rest.find_first_not_of(" \t") != std::string_view::npos;
}

}  // namespace

bool keywordIs(std::string_view line, std::string_view upperKeyword) {
  return text::equalsIgnoreAsciiCase(keywordOf(withoutLineEnd(line)), upperKeyword);
}

Pop3Command classifyCommand(std::string_view raw) {
  const auto line = withoutLineEnd(raw);
  using enum CommandKind;
  using enum ReplyShape;
  if (keywordIs(line, "RETR")) return {Retr, MultiLineOnOk};
  if (keywordIs(line, "TOP")) return {Other, MultiLineOnOk};
  if (keywordIs(line, "CAPA")) return {Capa, MultiLineOnOk};
  if (keywordIs(line, "LIST") || keywordIs(line, "UIDL")) return {Other, hasArgument(line) ? SingleLine : MultiLineOnOk};
  if (keywordIs(line, "QUIT")) return {Quit, SingleLine};
  if (keywordIs(line, "STLS")) return {Stls, SingleLine};
  // AUTH alone lists the mechanisms as a multi-line reply (RFC 1734 servers and Dovecot).
  if (keywordIs(line, "AUTH")) return hasArgument(line) ? Pop3Command{AuthExchange, SingleLine} : Pop3Command{Other, MultiLineOnOk};
  return {Other, SingleLine};
}

}  // namespace vorna::proxy
