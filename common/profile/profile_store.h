#pragma once
// The profile functions as a port: one key read or written, or one section replaced,
// per call, on the profile file at a full path. A write says whether the file holds
// the new value afterwards, so a failure reaches the user instead of passing for done.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vorna::fs {
class FileSystem;
}

namespace vorna::profile {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // The value as copied into a buffer of bufferSize characters with an empty default.
  virtual std::string read(const std::string& section, const std::string& key, const std::string& path,
                           std::size_t bufferSize) = 0;
  virtual bool write(const std::string& section, const std::string& key, const std::string& value,
                     const std::string& path) = 0;
  virtual bool replaceSection(const std::string& section, const std::vector<std::string>& lines,
                              const std::string& path) = 0;
};

// The profile store that reads and rewrites the file itself (see ProfileDocument).
class FileProfileStore final : public ProfileStore {
 public:
  explicit FileProfileStore(fs::FileSystem& files) : files_(files) {}
  std::string read(const std::string& section, const std::string& key, const std::string& path,
                   std::size_t bufferSize) override;
  bool write(const std::string& section, const std::string& key, const std::string& value,
             const std::string& path) override;
  bool replaceSection(const std::string& section, const std::vector<std::string>& lines,
                      const std::string& path) override;

 private:
  fs::FileSystem& files_;
};

#ifdef _WIN32
// The platform's own profile functions (GetPrivateProfileStringW and friends).
class Win32ProfileStore final : public ProfileStore {
 public:
  std::string read(const std::string& section, const std::string& key, const std::string& path,
                   std::size_t bufferSize) override;
  bool write(const std::string& section, const std::string& key, const std::string& value,
             const std::string& path) override;
  bool replaceSection(const std::string& section, const std::vector<std::string>& lines,
                      const std::string& path) override;
};
#endif

// The store a program uses on its platform.
std::unique_ptr<ProfileStore> makePlatformProfileStore(fs::FileSystem& files);

}  // namespace vorna::profile
