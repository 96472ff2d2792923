/*
 * Formats an error as box text and as a timestamped log line. ErrorReporter appends the log line
 * at once and keeps the box texts until showCollected joins them into one box.
 */
#include "core/error_report.h"

#include "core/ports.h"

namespace vorna::narvel {

std::string errorBoxText(const ErrorInfo& error, const std::string& routine) {
  return std::to_string(error.number) + " " + error.description + "\r\nRoutine: " + routine;
}

std::string errorLogLine(const clock::LocalTime& time, const ErrorInfo& error, const std::string& routine) {
  return clock::formatLogTimestamp(time) + " - " + std::to_string(error.number) + " - " + error.description + " - " +
         routine + "\r\n";
}

void ErrorReporter::report(const ErrorInfo& error, const std::string& routine) {
  files_.append(logPath_, errorLogLine(clock_.localNow(), error, routine));
  collected_.push_back(errorBoxText(error, routine));
}

void ErrorReporter::showCollected() {
  if (collected_.empty()) return;
  std::string text;
  // Texts are separated by a blank line, CR LF twice; the first gets no separator.
  for (const auto& one : collected_) text += (text.empty() ? "" : "\r\n\r\n") + one;
  collected_.clear();
  box_.showError(text);
}

}  // namespace vorna::narvel
