#include "analysis/blocklists.h"

#include "analysis/address_scan.h"

namespace vorna::analysis {

std::string blocklistQueryName(std::string_view address, std::size_t list) {
  return Capovolgi_IP(address) + std::string(kBlocklistZones.at(list));
}

std::string guardQueryName(std::size_t list) { return blocklistQueryName("127.0.0.1", list); }

bool isListedAnswer(const dns::Answer& answer) {
  return answer.kind == dns::AnswerKind::Address && answer.address.dotted().find("127.0.0") != std::string::npos;
}

}  // namespace vorna::analysis
