#include "analysis/blocklists.h"

#include "analysis/address_scan.h"

namespace vorna::analysis {

std::string blocklistQueryName(std::string_view address, std::size_t list) {
  return reversedOctets(address) + std::string(kBlocklistZones.at(list));
}

std::string guardQueryName(std::size_t list) { return blocklistQueryName("127.0.0.1", list); }

bool isListedAnswer(std::string_view answer) { return answer.find("127.0.0") != std::string_view::npos; }

}  // namespace vorna::analysis
