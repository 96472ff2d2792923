/*
 * Reads the process's environment variables through std::getenv, as optional text or as a number.
 */
#include "env/environment.h"

#include <cstdlib>

#include "text/ascii.h"

namespace vorna::env {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

int environmentNumber(const char* name, int fallback) {
  const auto value = environmentValue(name);
  // A variable that is set never falls back, even when its value holds no digits.
  return value ? static_cast<int>(text::leadingNumber(*value)) : fallback;
}

}  // namespace vorna::env
