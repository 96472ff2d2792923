#include "startup/host_info.h"

#include "text/ascii.h"

namespace vorna::startup {

std::string osDescription(unsigned platformId, unsigned major, unsigned minor, unsigned build) {
  static const char* const kPlatforms[] = {"Windows 32s", "Windows 95/98", "Windows NT"};
  const std::string platform = platformId < 3 ? kPlatforms[platformId] : std::to_string(platformId);
  return platform + ", " + std::to_string(major) + "." + std::to_string(minor) + ", " + std::to_string(build);
}

std::string digitsAndDots(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (text::isAsciiDigit(c) || c == '.') kept += c;
  }
  return kept;
}

}  // namespace vorna::startup
