#pragma once
// The registry through the ANSI functions (account data is ANSI text, as in VORNA.INI).
#include "ports/registry.h"

namespace vorna::win32 {

class Win32Registry final : public Registry {
 public:
  // Enumeration buffers start at the sizes the key reports for its longest name and
  // value, and grow when an entry is longer still (it may have changed meanwhile). A
  // test passes a smaller start so that every long entry takes the way of growth.
  explicit Win32Registry(unsigned long smallestStart = 0) : smallestStart_(smallestStart) {}

  std::optional<std::vector<std::string>> subkeys(RegistryRoot root, const std::string& path) override;
  std::optional<std::vector<RegistryValue>> values(RegistryRoot root, const std::string& path) override;
  bool setString(RegistryRoot root, const std::string& path, const std::string& name, const std::string& text) override;
  bool setDword(RegistryRoot root, const std::string& path, const std::string& name, std::uint32_t number) override;

 private:
  unsigned long smallestStart_;
};

}  // namespace vorna::win32
