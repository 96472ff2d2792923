#include "settings/error_report.h"

namespace vorna::settings {

std::string formatLogLine(const clock::LocalTime& when, const ErrorInfo& error, const std::string& routine) {
  return clock::formatLogTimestamp(when) + " - " + std::to_string(error.number) + " - " + error.description +
         " - " + routine + "\r\n";
}

BoxMessage errorBox(const ErrorInfo& error, const std::string& routine) {
  return {std::to_string(error.number) + " " + error.description + "\r\nRoutine: " + routine,
          std::string(kProductName), Buttons::Ok, BoxIcon::None};
}

bool ErrorReporter::Scrivi_Log(const ErrorInfo& error, const std::string& routine) {
  bool written = false;
  try {
    written = files_.append(folder_.file(kLogFile), formatLogLine(clock_.localNow(), error, routine));
  } catch (...) {
    written = false;  // a failing log must not end the program
  }
  dialogs_.show(errorBox(error, routine));
  return written;
}

}  // namespace vorna::settings
