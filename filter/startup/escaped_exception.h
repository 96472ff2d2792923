#pragma once
// An exception that nothing else handled (out of start-up, the message loop, or a
// handler of the engine's event loop) is reported like any unexpected error: a number,
// a description, and the routine it left.
#include <exception>
#include <string_view>

#include "settings/error_report.h"

namespace vorna::startup {

// Reports it (numbered by settings::errorInfoOf) through the error report as "Errore <number> <description> in <routine>".
void reportEscaped(settings::ErrorReporter& errors, std::exception_ptr escaped, std::string_view routine);

}  // namespace vorna::startup
