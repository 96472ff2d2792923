#include "win32/registry.h"

#include <windows.h>

#include <algorithm>

namespace vorna::win32 {
namespace {

HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER; }

// An open key, closed when it goes.
class OpenKey {
 public:
  OpenKey(RegistryRoot root, const std::string& path, REGSAM access) {
    if (RegOpenKeyExA(rootKey(root), path.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The longest subkey name, value name and value data of a key, so every enumeration
// buffer is large enough whatever a program stored there.
struct KeySizes {
  DWORD subkeyName = 0;
  DWORD valueName = 0;
  DWORD valueData = 0;
};

KeySizes sizesOf(HKEY key) {
  KeySizes sizes;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &sizes.subkeyName, nullptr, nullptr, &sizes.valueName,
                   &sizes.valueData, nullptr, nullptr);
  return sizes;
}

// The largest a name can be (16,383 characters) and the most a value's data is given
// room for: past that an entry is skipped rather than grown for ever.
constexpr DWORD kLongestName = 16384;
constexpr DWORD kLargestData = 16u << 20;

// A buffer's start: the key's own figure, or the test's smaller one.
DWORD startSize(DWORD reported, unsigned long smallest) {
  return smallest != 0 ? static_cast<DWORD>(smallest) : reported + 1;
}

// A buffer that was too small: twice as large, at least `needed`, within `cap`; false
// when it cannot grow any more.
bool grow(std::string& buffer, DWORD needed, DWORD cap) {
  if (buffer.size() >= cap) return false;
  buffer.resize(std::min<std::size_t>(cap, std::max<std::size_t>(buffer.size() * 2, needed + 1)));
  return true;
}

bool setValue(RegistryRoot root, const std::string& path, const std::string& name, DWORD type, const void* data,
              DWORD size) {
  OpenKey key(root, path, KEY_SET_VALUE);  // only an existing key: accounts entered by hand have none
  return key && RegSetValueExA(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

}  // namespace

std::optional<std::vector<std::string>> Win32Registry::subkeys(RegistryRoot root, const std::string& path) {
  OpenKey key(root, path, KEY_READ);
  if (!key) return std::nullopt;
  std::vector<std::string> names;
  std::string name(startSize(sizesOf(key.get()).subkeyName, smallestStart_), '\0');
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(name.size());
    const auto result = RegEnumKeyExA(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    // A name longer than the buffer (a subkey added meanwhile): the same index again.
    if (result == ERROR_MORE_DATA && grow(name, 0, kLongestName)) continue;
    if (result == ERROR_MORE_DATA) {
      ++index;
      continue;
    }
    if (result != ERROR_SUCCESS) break;  // ERROR_NO_MORE_ITEMS
    names.emplace_back(name.data(), length);
    ++index;
  }
  return names;
}

std::optional<std::vector<RegistryValue>> Win32Registry::values(RegistryRoot root, const std::string& path) {
  OpenKey key(root, path, KEY_READ);
  if (!key) return std::nullopt;
  const auto sizes = sizesOf(key.get());
  std::vector<RegistryValue> values;
  std::string name(startSize(sizes.valueName, smallestStart_), '\0');
  std::string data(startSize(sizes.valueData, smallestStart_), '\0');
  for (DWORD index = 0;;) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const auto result = RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataLength);
    if (result == ERROR_MORE_DATA) {
      // The name or the data is longer than its buffer: both grow (the data to the size
      // the registry reports, when it does) and the same value is read again.
      const bool nameGrew = grow(name, 0, kLongestName);
      const bool dataGrew = grow(data, dataLength, kLargestData);
      if (!nameGrew && !dataGrew) ++index;  // larger than any buffer given: skipped
      continue;
    }
    if (result != ERROR_SUCCESS) break;  // ERROR_NO_MORE_ITEMS
    values.push_back({std::string(name.data(), nameLength), type, std::string(data.data(), dataLength)});
    ++index;
  }
  return values;
}

bool Win32Registry::setString(RegistryRoot root, const std::string& path, const std::string& name,
                              const std::string& text) {
  return setValue(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool Win32Registry::setDword(RegistryRoot root, const std::string& path, const std::string& name,
                             std::uint32_t number) {
  const DWORD value = number;
  return setValue(root, path, name, REG_DWORD, &value, sizeof value);
}

}  // namespace vorna::win32
