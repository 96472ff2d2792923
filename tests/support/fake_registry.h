/*
 * Provides an in-memory Registry for tests, keyed by root and path. Each key keeps its subkeys and
 * its values in the order they were added. key() creates a key and, when the key is new, every
 * missing ancestor, naming each new key in its parent. Writes go only to keys that already exist
 * and whose path is not in readOnly. A write replaces a value of the same name in place or appends
 * a new one, and each successful write is counted.
 */
#pragma once
// An in-memory registry: keys by root and path, each with its subkeys and values in
// the order they were added, as enumeration gives them.
#include <algorithm>
#include <map>
#include <utility>

#include "ports/registry.h"

namespace vorna::testing {

class FakeRegistry final : public Registry {
 public:
  struct Key {
    std::vector<std::string> subkeys;
    std::vector<RegistryValue> values;
  };

  // Creates the key (and lists it in its parent) when it does not exist yet.
  Key& key(RegistryRoot root, const std::string& path) {
    // try_emplace leaves an existing key untouched and reports added as false, so a key is never
    // listed twice in its parent.
    auto [at, added] = keys_.try_emplace({root, path});
    const auto slash = path.rfind('\\');
    // key(root, "A\\B\\C") creates "A\\B\\C", then "A\\B" listing "C", then "A" listing "B". A
    // path without a backslash is listed in no parent.
    if (added && slash != std::string::npos) key(root, path.substr(0, slash)).subkeys.push_back(path.substr(slash + 1));
    return at->second;
  }
  static std::string sz(const std::string& text) { return text + '\0'; }
  // Stored little-endian: 0x01020304 becomes the bytes 04 03 02 01.
  static std::string dword(std::uint32_t n) {
    return {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff), static_cast<char>((n >> 16) & 0xff),
            static_cast<char>(n >> 24)};
  }
  // The pointer refers into the key's vector, so a later append to that key can invalidate it.
  const RegistryValue* value(RegistryRoot root, const std::string& path, const std::string& name) const {
    const auto found = keys_.find({root, path});
    if (found == keys_.end()) return nullptr;
    for (const auto& v : found->second.values) {
      if (v.name == name) return &v;
    }
    return nullptr;
  }

  // A missing key gives nullopt, while an existing key with no subkeys gives an empty list.
  std::optional<std::vector<std::string>> subkeys(RegistryRoot root, const std::string& path) override {
    const auto found = keys_.find({root, path});
    if (found == keys_.end()) return std::nullopt;
    return found->second.subkeys;
  }
  std::optional<std::vector<RegistryValue>> values(RegistryRoot root, const std::string& path) override {
    const auto found = keys_.find({root, path});
    if (found == keys_.end()) return std::nullopt;
    return found->second.values;
  }
  bool setString(RegistryRoot root, const std::string& path, const std::string& name, const std::string& text) override {
    return set(root, path, {name, kRegString, sz(text)});
  }
  bool setDword(RegistryRoot root, const std::string& path, const std::string& name, std::uint32_t number) override {
    return set(root, path, {name, kRegDword, dword(number)});
  }

  int writes = 0;
  std::vector<std::string> readOnly;  // paths whose values cannot be written (access denied)

 private:
  bool set(RegistryRoot root, const std::string& path, RegistryValue value) {
    const auto found = keys_.find({root, path});
    if (found == keys_.end()) return false;
    // readOnly is matched by exact path, whatever the root.
    if (std::find(readOnly.begin(), readOnly.end(), path) != readOnly.end()) return false;
    ++writes;
    for (auto& v : found->second.values) {
      // Replacing a value in place keeps its position in the enumeration order.
      if (v.name == value.name) return (v = std::move(value), true);
    }
    found->second.values.push_back(std::move(value));
    return true;
  }
  std::map<std::pair<RegistryRoot, std::string>, Key> keys_;
};

}  // namespace vorna::testing
