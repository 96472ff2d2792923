#include "proxy/spam_rewrite.h"

namespace vorna::proxy {
namespace {

bool tagFirst(std::string& message, std::string_view marker) {
  const auto at = message.find(marker);
  if (at == std::string::npos) return false;
  message.insert(at + marker.size(), " VORNA:");
  return true;
}

}  // namespace

void rewriteSpam(std::string& message, std::string_view Motivo) {
  message.resize(message.size() - 3);  // the "." and CR LF of the end line
  if (!tagFirst(message, "Subject:") && !tagFirst(message, "SUBJECT:")) message += "Subject: VORNA:\r\n";
  message += "Motivo Scarto: ";
  message += Motivo;
  message += "\r\n.\r\n";
}

}  // namespace vorna::proxy
