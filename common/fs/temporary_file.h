#pragma once
// A file for bytes too many to keep in memory. Only this process uses it; it is removed
// when closed, and where the platform allows also when the process ends without closing
// it, so what it holds never outlives the program.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace vorna::fs {

class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;
  // Adds the bytes at the end. False when they could not all be written; what was
  // appended before stays readable, the end of the file is then undefined.
  virtual bool append(std::string_view bytes) = 0;
  // Up to into.size() bytes from offset; how many were read (fewer only at the end of
  // what was appended, or on a failure).
  virtual std::size_t read(std::size_t offset, std::span<char> into) = 0;
};

// Makes a temporary file, or gives nullptr when none can be made.
using TemporaryFileOpener = std::function<std::unique_ptr<TemporaryFile>()>;

// A file in the platform's folder for temporary files, or nullptr.
std::unique_ptr<TemporaryFile> openTemporaryFile();

}  // namespace vorna::fs
