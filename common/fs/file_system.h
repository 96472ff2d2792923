#pragma once
// The file access the programs need, as a port: whole-file reads and writes of bytes.
// Paths are UTF-8 on both platforms.
#include <optional>
#include <string>
#include <string_view>

namespace vorna::fs {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool exists(const std::string& path) const = 0;
  // The whole file, or nothing when it cannot be opened.
  virtual std::optional<std::string> readAll(const std::string& path) const = 0;
  // Replaces the file's content (creating it), all or nothing. False when it cannot be
  // written; the old content then stays.
  virtual bool writeAll(const std::string& path, std::string_view bytes) = 0;
  // Adds to the end of the file (creating it). False when it cannot be written.
  virtual bool append(const std::string& path, std::string_view bytes) = 0;
};

// The standard library's files; the same code serves both platforms.
class StdFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) const override;
  std::optional<std::string> readAll(const std::string& path) const override;
  bool writeAll(const std::string& path, std::string_view bytes) override;
  bool append(const std::string& path, std::string_view bytes) override;
};

}  // namespace vorna::fs
