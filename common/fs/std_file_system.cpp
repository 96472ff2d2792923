#include <filesystem>
#include <fstream>
#include <iterator>

#include "fs/file_system.h"

namespace vorna::fs {
namespace {

bool writeWithMode(const std::string& path, std::string_view bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

bool StdFileSystem::exists(const std::string& path) const {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

std::optional<std::string> StdFileSystem::readAll(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool StdFileSystem::writeAll(const std::string& path, std::string_view bytes) {
  return writeWithMode(path, bytes, std::ios::trunc);
}

bool StdFileSystem::append(const std::string& path, std::string_view bytes) {
  return writeWithMode(path, bytes, std::ios::app);
}

}  // namespace vorna::fs
