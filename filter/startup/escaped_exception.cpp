/*
 * Turns an exception that escaped into an error number and description, then reports it with the
 * routine it left.
 */
#include "startup/escaped_exception.h"

#include "startup/program_state.h"

namespace vorna::startup {

void reportEscaped(settings::ErrorReporter& errors, std::exception_ptr escaped, std::string_view routine) {
  const auto error = settings::errorInfoOf(escaped);
  errors.report(error, routineText(error, routine));
}

}  // namespace vorna::startup
