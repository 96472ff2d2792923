#pragma once
// The version an executable carries in its version resource.
#include <optional>
#include <string>

namespace vorna::win32 {

struct FileVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

// The fixed file version of the executable at path, whose resource holds major, minor,
// 0, revision; nothing when it has none.
std::optional<FileVersion> fileVersionOf(const std::wstring& path);

}  // namespace vorna::win32
