#include "dns/answer_text.h"

#include "dns/record_report.h"

namespace vorna::dns {

std::string GetStr(const std::string& section, const std::string& key) {
  if (section != "ResponseCodes") return {};
  static const char* const kTexts[] = {"No Error", "Format Error", "Server Failure",
                                       "Name Error", "Not Implemented", "Refused"};
  for (int code = 0; code < 6; ++code) {
    if (key == std::to_string(code)) return kTexts[code];
  }
  return {};
}

std::string errorAnswer(int number, const std::string& description) {
  return "ERROR: " + std::to_string(number) + description;
}

std::optional<std::string> answerText(const DnsMessage& message, const ByteReader& reply) {
  if (message.responseCode != 0) return GetStr("ResponseCodes", std::to_string(message.responseCode));
  const auto askedType = message.questions.front().type;
  if (askedType == 255) return "See Report";
  for (const auto& record : message.answers) {
    if (record.type != askedType) continue;
    if (askedType == 1) return "Address: " + std::get<std::string>(record.data);
    return recordReport(record, reply);
  }
  return "Record Unavailable";
}

std::optional<std::string> answerTextOf(std::span<const std::uint8_t> datagram) {
  const auto message = ParseMessage(datagram);
  if (!message) return std::nullopt;
  return answerText(*message, ByteReader(datagram));
}

}  // namespace vorna::dns
