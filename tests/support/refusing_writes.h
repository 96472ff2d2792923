/*
 * Wraps the real file system and profile store so a test can make their writing calls fail on
 * demand while reads still pass through. Setting the public refuse flag makes writeAll, append,
 * appendFlushed, writeFlushed, remove, makeFolder, write and replaceSection return false; clearing
 * it lets them reach the real port again.
 */
#pragma once
// Ports that write like the real ones until told to refuse, as a full disk, a file
// locked by another program or a read-only folder would.
#include <memory>

#include "fs/file_system.h"
#include "profile/profile_store.h"

namespace vorna::testing {

class RefusingFiles final : public fs::FileSystem {
 public:
  bool exists(const std::string& path) const override { return real_.exists(path); }
  std::optional<std::string> readAll(const std::string& path) const override { return real_.readAll(path); }
  bool writeAll(const std::string& path, std::string_view bytes) override {
    // The flag is tested first, so while refusing the real file is never touched.
    return !refuse && real_.writeAll(path, bytes);
  }
  bool append(const std::string& path, std::string_view bytes) override { return !refuse && real_.append(path, bytes); }
  bool appendFlushed(const std::string& path, std::string_view bytes) override {
    return !refuse && real_.appendFlushed(path, bytes);
  }
  bool writeFlushed(const std::string& path, std::string_view bytes) override {
    return !refuse && real_.writeFlushed(path, bytes);
  }
  bool remove(const std::string& path) override { return !refuse && real_.remove(path); }
  bool makeFolder(const std::string& path) override { return !refuse && real_.makeFolder(path); }
  std::vector<std::string> filesIn(const std::string& folder) const override { return real_.filesIn(folder); }

  // Read on each call, so flipping it between two calls changes only the later ones.
  bool refuse = false;

 private:
  // Calls that are let through go to the standard file system, so files written before refusing
  // stay readable.
  fs::StdFileSystem real_;
};

class RefusingProfileStore final : public profile::ProfileStore {
 public:
  // Takes ownership of the wrapped store, which must not be null since every call goes through it.
  explicit RefusingProfileStore(std::unique_ptr<profile::ProfileStore> real) : real_(std::move(real)) {}
  std::string read(const std::string& section, const std::string& key, const std::string& path,
                   std::size_t bufferSize) override {
    // Reads pass through whatever the flag says.
    return real_->read(section, key, path, bufferSize);
  }
  bool write(const std::string& section, const std::string& key, const std::string& value,
             const std::string& path) override {
    return !refuse && real_->write(section, key, value, path);
  }
  bool replaceSection(const std::string& section, const std::vector<std::string>& lines,
                      const std::string& path) override {
    return !refuse && real_->replaceSection(section, lines, path);
  }

  bool refuse = false;

 private:
  std::unique_ptr<profile::ProfileStore> real_;
};

}  // namespace vorna::testing
