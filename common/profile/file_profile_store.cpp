/*
 * FileProfileStore reads the whole profile file on every call and parses it into a
 * ProfileDocument. For changes, it serializes the document back through writeAll, so nothing is
 * cached between calls and each write replaces the file all or nothing.
 */
#include "fs/file_system.h"
#include "profile/profile_document.h"
#include "profile/profile_store.h"

namespace vorna::profile {
namespace {

ProfileDocument load(const fs::FileSystem& files, const std::string& path) {
  const auto bytes = files.readAll(path);
  // A file that cannot be read counts as empty, so a read then gives an empty value and a write
  // creates the file.
  return bytes ? ProfileDocument::parse(*bytes) : ProfileDocument{};
}

}  // namespace

std::string FileProfileStore::read(const std::string& section, const std::string& key, const std::string& path,
                                   std::size_t bufferSize) {
  return load(files_, path).read(section, key, bufferSize);
}

// A value that is already there needs no write, as with the platform's functions.
bool FileProfileStore::write(const std::string& section, const std::string& key, const std::string& value,
                             const std::string& path) {
  auto document = load(files_, path);
  return !document.write(section, key, value) || files_.writeAll(path, document.serialize());
}

bool FileProfileStore::replaceSection(const std::string& section, const std::vector<std::string>& lines,
                                      const std::string& path) {
  auto document = load(files_, path);
  document.replaceSection(section, lines);
  return files_.writeAll(path, document.serialize());
}

}  // namespace vorna::profile
