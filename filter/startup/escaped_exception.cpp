#include "startup/escaped_exception.h"

#include <new>

#include "startup/program_state.h"

namespace vorna::startup {

settings::ErrorInfo errorInfoOf(std::exception_ptr escaped) {
  try {
    std::rethrow_exception(escaped);
  } catch (const std::bad_alloc&) {
    return {7, "Out of memory"};
  } catch (const std::exception& error) {
    return {5, error.what()};
  } catch (...) {
    return {5, "Unknown exception"};
  }
}

void reportEscaped(settings::ErrorReporter& errors, std::exception_ptr escaped, std::string_view routine) {
  const auto error = errorInfoOf(escaped);
  errors.Scrivi_Log(error, routineText(error, routine));
}

}  // namespace vorna::startup
