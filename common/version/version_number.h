#pragma once
// A program's version as its three numbers, as both programs show it (1.1.61).

namespace vorna {

struct VersionNumber {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

}  // namespace vorna
