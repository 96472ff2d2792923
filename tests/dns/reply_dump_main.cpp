// Reads DNS replies as hexadecimal lines on standard input and prints, for each, the
// answer text and the decoded fields, one line per reply:
//   answer|id|qr,opcode,aa,tc,rd,ra,z,rcode|qname,qtype,qclass|name:type:class:ttl;...
// (<malformed> when the reply is rejected). The cross-check against an independent
// parser compares these lines.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "dns/answer_text.h"

namespace {

std::vector<std::uint8_t> fromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

void printRecords(const std::vector<vorna::dns::DnsRecord>& records) {
  for (const auto& r : records) {
    std::cout << r.name << ':' << r.type << ':' << r.klass << ':' << static_cast<std::uint64_t>(r.ttl) << ';';
  }
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto bytes = fromHex(line);
    const auto message = vorna::dns::ParseMessage(bytes);
    if (!message) {
      std::cout << "<malformed>\n";
      continue;
    }
    const auto answer = vorna::dns::answerText(*message, vorna::dns::ByteReader(bytes));
    const auto& m = *message;
    const auto& q = m.questions.front();
    std::cout << answer.value_or("<malformed>") << '|' << m.identifier << '|' << m.qr << ',' << int(m.opcode) << ','
              << m.aa << ',' << m.tc << ',' << m.rd << ',' << m.ra << ',' << int(m.z) << ',' << int(m.responseCode)
              << '|' << q.name << ',' << q.type << ',' << q.klass << '|';
    printRecords(m.answers);
    printRecords(m.authority);
    printRecords(m.additional);
    std::cout << '\n';
  }
}
