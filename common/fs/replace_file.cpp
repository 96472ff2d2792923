#include "fs/replace_file.h"

namespace vorna::fs {

// "VORNA.INI.1234-0.new": beside the file, so the move never crosses a disk.
std::string replacementName(const std::string& path, unsigned long process, unsigned counter) {
  return path + "." + std::to_string(process) + "-" + std::to_string(counter) + ".new";
}

}  // namespace vorna::fs
