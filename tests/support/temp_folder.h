/*
 * Creates a uniquely named folder under the system temporary folder and deletes it with its
 * contents when the object is destroyed. Helpers build file paths in it, write and read whole
 * files in binary, check existence, and hand it out as a ProgramFolder with the platform's
 * separator.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed at the end of the test.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/program_files.h"

namespace vorna::testing {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    // The steady clock's tick count plus a process-wide counter keep two folders made in the same
    // tick apart.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("vorna-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // Errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable: a copy would remove the same folder twice.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  settings::ProgramFolder programFolder() const { return settings::ProgramFolder(path_.string(), kSeparator); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    // A missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace vorna::testing
