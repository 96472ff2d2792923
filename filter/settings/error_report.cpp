/*
 * errorInfoOf turns an exception into a number and a text. formatLogLine and errorBox format that
 * pair, and ErrorReporter writes the log line before it shows the box.
 */
#include "settings/error_report.h"

#include <new>
#include <system_error>

namespace vorna::settings {

ErrorInfo errorInfoOf(std::exception_ptr exception) {
  try {
    // Rethrowing is the only way to inspect the type held by an exception_ptr. The catch order
    // matters: bad_alloc and system_error both derive from std::exception and would otherwise come
    // out as 51.
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return {7, "Out of memory"};
  } catch (const std::system_error& error) {
    return {error.code().value(), error.what()};
  } catch (const std::exception& error) {
    return {51, error.what()};
  } catch (...) {
    return {51, "Internal error"};
  }
}

std::string formatLogLine(const clock::LocalTime& when, const ErrorInfo& error, const std::string& routine) {
  return clock::formatLogTimestamp(when) + " - " + std::to_string(error.number) + " - " + error.description +
         " - " + routine + "\r\n";
}

BoxMessage errorBox(const ErrorInfo& error, const std::string& routine) {
  return {std::to_string(error.number) + " " + error.description + "\r\nRoutine: " + routine,
          std::string(kProductName), Buttons::Ok, BoxIcon::None};
}

bool ErrorReporter::report(const ErrorInfo& error, const std::string& routine) {
  const bool written = appendLog(error, routine);
  // The box is shown whether or not the log line was written.
  dialogs_.show(errorBox(error, routine));
  return written;
}

bool ErrorReporter::appendLog(const ErrorInfo& error, const std::string& routine) {
  try {
    // The catch also covers exceptions thrown while reading the clock or formatting, so appendLog
    // returns false instead of throwing.
    return files_.append(folder_.file(kLogFile), formatLogLine(clock_.localNow(), error, routine));
  } catch (...) {
    return false;  // a failing log must not end the program
  }
}

}  // namespace vorna::settings
