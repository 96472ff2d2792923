// Fuzz target: any bytes given to the release manifest's parser must be handled without
// reading outside them, looping or stopping the program; what it accepts must hold
// together.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto manifest = vorna::narvel::parseManifest(bytes);
  if (!manifest) return 0;
  // The signed text is the start of the input, and every file is found by its name.
  if (!bytes.starts_with(manifest->signedText)) __builtin_trap();
  for (const auto& file : manifest->files) {
    if (file.name.empty() || manifest->find(file.name) != &file) __builtin_trap();
  }
  return 0;
}
