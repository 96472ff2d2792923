#pragma once
// The version an executable carries in its version resource, whose fixed file version
// holds major, minor, 0, revision.
#include <optional>
#include <string>

#include "common/version/version_number.h"

namespace vorna::win32 {

// The version of the executable at path; nothing when it has none.
std::optional<VersionNumber> fileVersionOf(const std::wstring& path);

// The version of the running executable; 0.0.0 when it has none.
VersionNumber runningExecutableVersion();

}  // namespace vorna::win32
