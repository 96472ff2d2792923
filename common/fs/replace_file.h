#pragma once
// Replacing a file's content all or nothing. The new bytes go to a file of a name no
// other writer uses (the process and a counter in it), beside the old one, are flushed
// to the disk, and only then is the new file moved over the old one: a crash, a full
// disk or two programs writing at once never leave a half-written or empty file, and a
// leftover from an earlier crash never stands in the way. Paths are UTF-8.
#include <string>
#include <string_view>

namespace vorna::fs {

// False when the file cannot be written; the old content then stays as it was and no
// new file is left behind.
bool replaceFileContent(const std::string& path, std::string_view bytes);

// The name of the new file beside `path` for the given process and counter.
std::string replacementName(const std::string& path, unsigned long process, unsigned counter);

}  // namespace vorna::fs
