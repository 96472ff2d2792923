/*
 * Builds the bytes of a DNS query: a 12-byte header, the question name encoded label by label,
 * then the type and class, all numbers big-endian.
 */
#include "dns/dns_query.h"

namespace vorna::dns {
namespace {

void appendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
}

}  // namespace

BoxMessage labelTooLongBox(const std::string& label) {
  return {"Label '" + label + "' is too long (max 63 characters)", "Syntax Error!", Buttons::Ok,
          BoxIcon::Exclamation};
}

std::vector<std::uint8_t> encodeName(std::string_view QueryName, Dialogs& dialogs) {
  std::vector<std::uint8_t> out;
  std::size_t start = 0;
  while (start <= QueryName.size()) {
    const auto dot = QueryName.find('.', start);
    const auto end = dot == std::string_view::npos ? QueryName.size() : dot;
    const auto label = QueryName.substr(start, end - start);
    if (label.size() > kMaxLabelLength) {
      dialogs.show(labelTooLongBox(std::string(label)));
    } else if (!label.empty()) {
      out.push_back(static_cast<std::uint8_t>(label.size()));
      out.insert(out.end(), label.begin(), label.end());
    }
    start = end + 1;
  }
  out.push_back(0);
  return out;
}

std::vector<std::uint8_t> buildQuery(std::string_view QueryName, std::uint16_t identifier, Dialogs& dialogs,
                                     std::uint16_t type) {
  std::vector<std::uint8_t> message;
  appendU16(message, identifier);
  appendU16(message, 0x0100);  // standard query, recursion desired
  appendU16(message, 1);       // one question
  // Zero answer, authority and additional counts.
  message.insert(message.end(), 6, 0);
  const auto name = encodeName(QueryName, dialogs);
  message.insert(message.end(), name.begin(), name.end());
  appendU16(message, type);
  appendU16(message, kClassIn);
  return message;
}

}  // namespace vorna::dns
