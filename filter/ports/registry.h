#pragma once
// The Windows registry as the account configuration needs it: subkeys and values of a
// key, and writing a string or a number value. Linux has no registry; there the port
// is absent and the mail client cannot be configured automatically.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorna {

enum class RegistryRoot { ClassesRoot, CurrentUser };

// Registry value types as Windows numbers them.
inline constexpr std::uint32_t kRegString = 1;  // REG_SZ
inline constexpr std::uint32_t kRegDword = 4;   // REG_DWORD

struct RegistryValue {
  std::string name;
  std::uint32_t type = 0;
  std::string data;  // the bytes as stored (a string's terminating NUL included)
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Names of the key's subkeys in enumeration order; nothing when the key cannot be opened.
  virtual std::optional<std::vector<std::string>> subkeys(RegistryRoot root, const std::string& path) = 0;
  // The key's values in enumeration order; nothing when the key cannot be opened.
  virtual std::optional<std::vector<RegistryValue>> values(RegistryRoot root, const std::string& path) = 0;
  // Writes into an existing key; false when the key cannot be opened or the write fails.
  virtual bool setString(RegistryRoot root, const std::string& path, const std::string& name,
                         const std::string& text) = 0;
  virtual bool setDword(RegistryRoot root, const std::string& path, const std::string& name,
                        std::uint32_t number) = 0;
};

}  // namespace vorna
