/*
 * Builds the bytes that replace a spam message's end line, with a tag line first when needed.
 */
#include "proxy/spam_rewrite.h"

namespace vorna::proxy {

std::string spamEnding(std::string_view Motivo, bool hasSubjectMarker) {
  std::string ending = hasSubjectMarker ? "" : "Subject: VORNA:\r\n";
  ending += "Motivo Scarto: ";
  ending += Motivo;
  ending += "\r\n.\r\n";
  return ending;
}

}  // namespace vorna::proxy
