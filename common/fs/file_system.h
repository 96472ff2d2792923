#pragma once
// The file access the programs need, as a port: whole-file reads and writes of bytes.
// Paths are UTF-8 on both platforms.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // The same, on the disk when it returns true (a journal that must survive a crash).
  virtual bool appendFlushed(const std::string& path, std::string_view bytes) = 0;
  // Writes the file under its own name (created, or emptied first), on the disk when it
  // returns true. Not all or nothing: a crash may leave it cut, so only for a file that
  // nothing refers to until this has returned (a history text, listed by the journal
  // record appended after it). Cheaper than writeAll: no file beside it, no move.
  virtual bool writeFlushed(const std::string& path, std::string_view bytes) = 0;
  // True when the file is gone afterwards (also when there was none).
  virtual bool remove(const std::string& path) = 0;
  // True when the folder is there afterwards (its parent must be).
  virtual bool makeFolder(const std::string& path) = 0;
  // The names of the files in a folder (no folders), in no particular order; none when
  // it cannot be read.
  virtual std::vector<std::string> filesIn(const std::string& folder) const = 0;
};

// The standard library's files; the same code serves both platforms.
class StdFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) const override;
  std::optional<std::string> readAll(const std::string& path) const override;
  bool writeAll(const std::string& path, std::string_view bytes) override;
  bool append(const std::string& path, std::string_view bytes) override;
  bool appendFlushed(const std::string& path, std::string_view bytes) override;
  bool writeFlushed(const std::string& path, std::string_view bytes) override;
  bool remove(const std::string& path) override;
  bool makeFolder(const std::string& path) override;
  std::vector<std::string> filesIn(const std::string& folder) const override;
};

}  // namespace vorna::fs
