#pragma once
// The registry through the ANSI functions (account data is ANSI text, as in VORNA.INI).
#include "ports/registry.h"

namespace vorna::win32 {

class Win32Registry final : public Registry {
 public:
  std::optional<std::vector<std::string>> subkeys(RegistryRoot root, const std::string& path) override;
  std::optional<std::vector<RegistryValue>> values(RegistryRoot root, const std::string& path) override;
  bool setString(RegistryRoot root, const std::string& path, const std::string& name, const std::string& text) override;
  bool setDword(RegistryRoot root, const std::string& path, const std::string& name, std::uint32_t number) override;
};

}  // namespace vorna::win32
