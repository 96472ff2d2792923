#pragma once
// The report of an unexpected error: a line appended to VORNA.LOG and a message box.
#include <cstdint>
#include <exception>
#include <string>

#include "clock/clock.h"
#include "fs/file_system.h"
#include "ports/dialogs.h"
#include "settings/program_files.h"

namespace vorna::settings {

struct ErrorInfo {
  std::int32_t number = 0;
  std::string description;
};

// A C++ exception as an error number and description: out of memory is 7, as the
// classic runtime numbered it; a system error keeps its code; anything else is 51,
// "Internal error", with the exception's own text where it has one.
ErrorInfo errorInfoOf(std::exception_ptr exception);

// "yyyy/mm/dd-hh:nn:ss - number - description - routine" and CR LF.
std::string formatLogLine(const clock::LocalTime& when, const ErrorInfo& error, const std::string& routine);

// The error box: "number description", CR LF, "Routine: " routine; OK, no icon.
BoxMessage errorBox(const ErrorInfo& error, const std::string& routine);

class ErrorReporter {
 public:
  ErrorReporter(fs::FileSystem& files, const clock::Clock& clock, Dialogs& dialogs, ProgramFolder folder)
      : files_(files), clock_(clock), dialogs_(dialogs), folder_(std::move(folder)) {}

  // Appends the log line, then shows the box. The log line is written first so the
  // trace exists even while the box waits. A log that cannot be written costs the
  // trace, never the program; the result says whether the line was written.
  bool report(const ErrorInfo& error, const std::string& routine);
  // The log line alone, for what the user need not answer (a message passed unjudged).
  bool appendLog(const ErrorInfo& error, const std::string& routine);

 private:
  fs::FileSystem& files_;
  const clock::Clock& clock_;
  Dialogs& dialogs_;
  ProgramFolder folder_;
};

}  // namespace vorna::settings
