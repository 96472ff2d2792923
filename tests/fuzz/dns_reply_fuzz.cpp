// Fuzz target: any datagram given to the reply parser and answer text must be handled
// without reading outside it, looping or stopping the program.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dns/answer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  const auto answer = vorna::dns::answerTextOf(datagram);
  if (answer && answer->size() > 65536) __builtin_trap();  // a text longer than any reply could make
  return 0;
}
