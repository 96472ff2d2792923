// Fuzz target: any bytes read as a message (or an mbox file) must be handled without
// reading outside them, looping or stopping the program, and the text and tokens must
// stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classifier/mbox.h"
#include "classifier/readable_text.h"
#include "classifier/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vorna::classifier::ReadingLimits limits;
  limits.textBytes = 4096;
  const auto text = vorna::classifier::readableTextOf(bytes, limits);
  // The header block's lines are bounded by the fields read, the body by the limit.
  if (text.size() > limits.textBytes + 64 * 1024) __builtin_trap();
  if (text.find('\r') != std::string::npos) __builtin_trap();
  const auto tokens = vorna::classifier::tokenTextsOf(text);
  for (const auto& token : tokens) {
    if (token.empty() || token.size() > 2000) __builtin_trap();
  }
  // The same bytes as an mbox file, fed in two pieces.
  std::size_t total = 0;
  vorna::classifier::MboxReader reader([&](std::string message) { total += message.size(); }, 1 << 16);
  reader.feed(bytes.substr(0, size / 2));
  reader.feed(bytes.substr(size / 2));
  reader.finish();
  if (total > size) __builtin_trap();
  return 0;
}
