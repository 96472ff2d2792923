#pragma once
// Windows paths as text, without asking the system: made full and plain, so that the
// rules about where a file may go look at the file the system would open, whatever
// separators, "." and ".." segments or letter case the settings wrote.
#include <string>
#include <string_view>

namespace vorna::narvel {

// The full path: "/" read as "\", empty and "." segments dropped, ".." taking the segment
// before it (never the drive or the \\server\share), trailing dots and blanks cut from
// each segment as the system cuts them. A relative path is taken from base (a full path);
// one beginning with a single "\" from base's drive.
std::string fullPath(std::string_view path, std::string_view base);

// Whether path (full) lies inside folder (full), letters compared without regard to case:
// the folder's text followed by a separator begins the path.
bool isInsideFolder(std::string_view path, std::string_view folder);

// The last segment of a path; "" when it ends with a separator. A view into `path`, so
// never of a string that ends with the expression.
std::string_view fileNameOf(std::string_view path);
std::string_view fileNameOf(std::string&& path) = delete;

// Two paths naming the same file or folder, letters compared without regard to case.
bool samePath(std::string_view a, std::string_view b);

}  // namespace vorna::narvel
