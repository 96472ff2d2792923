/*
 * Reads a parsed DNS reply into an Answer. The response code is checked first, then the answer
 * records are searched for the type of the first question. The *Text variants pass the result
 * through answerRowText.
 */
#include "dns/answer_text.h"

#include "dns/record_report.h"

namespace vorna::dns {
namespace {

constexpr std::int32_t kTypeA = 1;
constexpr std::int32_t kTypeAny = 255;
constexpr std::uint8_t kNameErrorCode = 3;

Ipv4 addressAt(const ByteReader& reply, std::size_t position) {
  Ipv4 address;
  // Bytes past the reply's end read as 0 rather than failing.
  for (std::size_t i = 0; i < 4; ++i) address.octets[i] = reply.u8(position + i).value_or(0);
  return address;
}

}  // namespace

std::optional<Answer> answerOf(const DnsMessage& message, const ByteReader& reply) {
  // A code of 2 becomes ResponseCode(2); only code 0 goes on to the records.
  if (message.responseCode == kNameErrorCode) return Answer::nameError();
  if (message.responseCode != 0) return Answer::responseCode(message.responseCode);
  const auto askedType = message.questions.front().type;
  for (const auto& record : message.answers) {
    // Only the first record of the asked type counts, and records of any other type are skipped.
    if (record.type != askedType) continue;
    const auto ttl = static_cast<std::uint32_t>(record.ttl);
    if (askedType == kTypeAny) return Answer::report("See Report", ttl);
    if (askedType == kTypeA) return Answer::addressRecord(addressAt(reply, record.dataPosition), ttl);
    auto report = recordReport(record, reply);
    if (!report) return std::nullopt;
    return Answer::report(std::move(*report), ttl);
  }
  // A query of type ANY is answered "See Report" even without a matching record, with ttl 0.
  if (askedType == kTypeAny) return Answer::report("See Report", 0);
  return Answer::noRecord();
}

std::optional<Answer> answerOf(std::span<const std::uint8_t> datagram) {
  const auto message = ParseMessage(datagram);
  if (!message) return std::nullopt;
  return answerOf(*message, ByteReader(datagram));
}

std::optional<std::string> answerText(const DnsMessage& message, const ByteReader& reply) {
  const auto answer = answerOf(message, reply);
  if (!answer) return std::nullopt;
  return answerRowText(*answer);
}

std::optional<std::string> answerTextOf(std::span<const std::uint8_t> datagram) {
  const auto answer = answerOf(datagram);
  if (!answer) return std::nullopt;
  return answerRowText(*answer);
}

}  // namespace vorna::dns
