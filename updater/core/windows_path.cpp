/*
 * Turns a Windows path into one full, plain form as text, and compares such forms. fullPath joins
 * a relative or drive-relative path to base. rootOf then cuts the drive or \\server\share from the
 * front. The remaining segments are split at either separator, trimmed as the system trims them,
 * and folded against ".." in a stack that never reaches the root.
 */
#include "core/windows_path.h"

#include <vector>

#include "text/ascii.h"

namespace vorna::narvel {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool hasDrive(std::string_view path) { return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':'; }
bool isUnc(std::string_view path) { return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]); }

// The part no ".." may climb above: "C:" or "\\server\share"; the rest is left in path.
std::string rootOf(std::string_view& path) {
  if (hasDrive(path)) {
    std::string root(path.substr(0, 2));
    path.remove_prefix(2);
    return root;
  }
  // \\server\share: the first two segments after the two separators.
  std::string root = "\\\\";
  path.remove_prefix(2);
  for (int segment = 0; segment < 2; ++segment) {
    while (!path.empty() && isSeparator(path.front())) path.remove_prefix(1);
    std::size_t end = 0;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    // Example: \\srv\\share\x gives the root \\srv\share, with the extra separators before the
    // share collapsed into one, and leaves \x in path.
    if (segment == 1) root += '\\';
    root.append(path.substr(0, end));
    path.remove_prefix(end);
  }
  return root;
}

// "name. . " is the file "name" to the system.
std::string_view withoutTrailingDotsAndBlanks(std::string_view segment) {
  // "." and ".." are returned whole, so the trimming loop cannot turn them into empty segments.
  if (segment == "." || segment == "..") return segment;
  while (!segment.empty() && (segment.back() == '.' || segment.back() == ' ')) segment.remove_suffix(1);
  return segment;
}

}  // namespace

std::string fullPath(std::string_view path, std::string_view base) {
  std::string joined;
  if (hasDrive(path) || isUnc(path)) {
    joined = path;
  } else if (!path.empty() && isSeparator(path.front())) {
    // A path beginning with one separator keeps only base's drive letter and colon: "\a" on base
    // "D:\x" becomes "D:\a".
    joined = std::string(base.substr(0, hasDrive(base) ? 2 : 0)) + std::string(path);
  } else {
    joined = std::string(base) + "\\" + std::string(path);
  }
  std::string_view rest(joined);
  const auto root = rootOf(rest);
  std::vector<std::string_view> segments;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const auto segment = withoutTrailingDotsAndBlanks(rest.substr(0, end));
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // A ".." at the top is dropped, so "C:\..\a" becomes "C:\a".
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string full = root;
  for (const auto segment : segments) full.append("\\").append(segment);
  // A bare root ends with a separator: "C:" and "C:\.." both give "C:\".
  if (segments.empty()) full += '\\';
  return full;
}

bool isInsideFolder(std::string_view path, std::string_view folder) {
  while (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  // The size check guards the index and requires at least one character after the separator. With
  // folder "C:\A\" trimmed to "C:\A", "C:\A\b" is inside and "C:\A\" itself is not.
  return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
         text::equalsIgnoreAsciiCase(path.substr(0, folder.size()), folder);
}

std::string_view fileNameOf(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool samePath(std::string_view a, std::string_view b) { return text::equalsIgnoreAsciiCase(a, b); }

}  // namespace vorna::narvel
