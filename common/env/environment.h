#pragma once
// Environment variables of the process: the ProgramFiles folder that chooses the default
// language, and the hooks that move the program's ports for tests and demos.
#include <optional>
#include <string>

namespace vorna::env {

// The variable's value; nothing when it is not set.
std::optional<std::string> environmentValue(const char* name);

// The variable's leading decimal number, or the fallback when it is not set.
int environmentNumber(const char* name, int fallback);

}  // namespace vorna::env
