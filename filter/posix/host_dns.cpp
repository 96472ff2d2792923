#include "posix/host_dns.h"

namespace vorna::posix {

std::string firstNameserver(std::string_view resolvConf) {
  std::size_t start = 0;
  while (start < resolvConf.size()) {
    auto end = resolvConf.find('\n', start);
    if (end == std::string_view::npos) end = resolvConf.size();
    auto line = resolvConf.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line.rfind("nameserver", 0) != 0 || line.size() <= 10 || (line[10] != ' ' && line[10] != '\t')) continue;
    line.remove_prefix(10);
    const auto value = line.find_first_not_of(" \t");
    if (value == std::string_view::npos) continue;
    line.remove_prefix(value);
    return std::string(line.substr(0, line.find_first_of(" \t\r#")));
  }
  return {};
}

}  // namespace vorna::posix
