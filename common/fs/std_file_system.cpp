/*
 * StdFileSystem implements the FileSystem port with std::filesystem and file streams. Every path
 * passes through pathOf, which reads the UTF-8 string as char8_t. Plain reads and appends use
 * streams, while writeAll, appendFlushed and writeFlushed hand over to replaceFileContent,
 * appendToDisk and writeToDisk. Filesystem calls take an error_code, so failures come back as
 * false or empty results instead of exceptions.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fs/append_file.h"
#include "fs/file_system.h"
#include "fs/replace_file.h"

namespace vorna::fs {
namespace {

// Paths are UTF-8; as a path of char8_t they reach Windows through its wide functions.
std::filesystem::path pathOf(const std::string& utf8) {
  // The bytes are reinterpreted as char8_t rather than passed as a std::string so that the path
  // constructor takes them as UTF-8, not as the native narrow encoding.
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

bool writeWithMode(const std::string& path, std::string_view bytes, std::ios::openmode mode) {
  std::ofstream out(pathOf(path), std::ios::binary | mode);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before fail() is checked means an error while flushing the stream's buffer at close is
  // reported too, not only one from write().
  out.close();
  return !out.fail();
}

}  // namespace

bool StdFileSystem::exists(const std::string& path) const {
  std::error_code ignored;
  // A folder or other entry that is not a regular file counts as absent, and so does an entry
  // whose status cannot be read.
  return std::filesystem::is_regular_file(pathOf(path), ignored);
}

std::optional<std::string> StdFileSystem::readAll(const std::string& path) const {
  std::ifstream in(pathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Reading to the end sets eof and fail, which is expected; only bad() marks a read error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Written all or nothing, flushed before it replaces the old file (fs/replace_file.h).
bool StdFileSystem::writeAll(const std::string& path, std::string_view bytes) {
  return replaceFileContent(path, bytes);
}

bool StdFileSystem::append(const std::string& path, std::string_view bytes) {
  return writeWithMode(path, bytes, std::ios::app);
}

bool StdFileSystem::appendFlushed(const std::string& path, std::string_view bytes) {
  return appendToDisk(path, bytes);
}

bool StdFileSystem::writeFlushed(const std::string& path, std::string_view bytes) {
  return writeToDisk(path, bytes);
}

bool StdFileSystem::remove(const std::string& path) {
  std::error_code error;
  // std::filesystem::remove on a missing file returns false without setting an error, so that case
  // yields true.
  std::filesystem::remove(pathOf(path), error);
  return !error;
}

bool StdFileSystem::makeFolder(const std::string& path) {
  std::error_code error;
  // The creation error is overwritten: a folder that was already there also counts as success,
  // because only whether it exists afterwards decides.
  std::filesystem::create_directory(pathOf(path), error);
  return std::filesystem::is_directory(pathOf(path), error);
}

std::vector<std::string> StdFileSystem::filesIn(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code error;
  // Construction and each increment report through error, and the loop stops at the first error,
  // keeping the names found so far.
  for (std::filesystem::directory_iterator it(pathOf(folder), error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // Entries that are not regular files, or whose type cannot be read, are skipped.
    if (!it->is_regular_file(ignored)) continue;
    const auto name = it->path().filename().u8string();
    names.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
  }
  return names;
}

}  // namespace vorna::fs
