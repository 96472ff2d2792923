#pragma once
// The program folder (the folder of the running executable) and the files in it, named
// by the product name and an extension.
#include <string>
#include <string_view>

namespace vorna::settings {

inline constexpr std::string_view kProductName = "VORNA";
inline constexpr std::string_view kSettingsFile = "VORNA.INI";
inline constexpr std::string_view kSafeAddressFile = "VORNA.TXT";
inline constexpr std::string_view kDataFile = "VORNA.DAT";
inline constexpr std::string_view kLogFile = "VORNA.LOG";
// The blocklists' health as the running Linux filter last wrote it, for `vorna lists`.
inline constexpr std::string_view kBlocklistHealthFile = "VORNA.BLS";

class ProgramFolder {
 public:
  ProgramFolder(std::string folder, char separator) : folder_(std::move(folder)), separator_(separator) {}
  // The full path of a file in the program folder: the folder, a separator, the name.
  std::string file(std::string_view name) const { return folder_ + separator_ + std::string(name); }
  const std::string& path() const { return folder_; }
  char separator() const { return separator_; }

 private:
  std::string folder_;
  char separator_;
};

}  // namespace vorna::settings

namespace vorna::settings {

// The folder of the running executable (implemented per platform).
ProgramFolder runningProgramFolder();

}  // namespace vorna::settings
