#pragma once
// A temporary file in memory for the POP3 session's held messages; it can refuse
// appends past a size, as a full disk does, or none can be had at all.
#include <algorithm>
#include <memory>
#include <string>

#include "fs/temporary_file.h"

namespace vorna::testing {

class MemoryFile final : public fs::TemporaryFile {
 public:
  explicit MemoryFile(std::size_t room) : room_(room) {}
  bool append(std::string_view bytes) override {
    const auto fits = std::min(bytes.size(), room_ - std::min(room_, bytes_.size()));
    bytes_.append(bytes.substr(0, fits));
    return fits == bytes.size();
  }
  std::size_t read(std::size_t offset, std::span<char> into) override {
    if (offset >= bytes_.size()) return 0;
    return bytes_.copy(into.data(), into.size(), offset);
  }

 private:
  std::size_t room_;
  std::string bytes_;
};

// Where held messages go past their first bytes: memory only, files, files that fill up
// after a few bytes, or none to be had.
enum class Files { None, Plenty, FillUp, Refused };

inline fs::TemporaryFileOpener openerFor(Files files) {
  switch (files) {
    case Files::None: return {};
    case Files::Plenty: return [] { return std::make_unique<MemoryFile>(std::size_t(-1)); };
    case Files::FillUp: return [] { return std::make_unique<MemoryFile>(7); };
    case Files::Refused: return [] { return std::unique_ptr<fs::TemporaryFile>(); };
  }
  return {};
}

}  // namespace vorna::testing
