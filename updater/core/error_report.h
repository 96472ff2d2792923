#pragma once
// The report of an error trapped in one of the run's procedures: a box titled "Narvel"
// and a line in Narvel.LOG beside the updater.
#include <string>

#include "clock/clock.h"

namespace vorna::narvel {

class UpdateFiles;

struct ErrorInfo {
  long number = 0;
  std::string description;
};

// "n description" CR LF "Routine: name".
std::string errorBoxText(const ErrorInfo& error, const std::string& routine);
// "yyyy/mm/dd-hh:nn:ss - n - description - routine" CR LF.
std::string errorLogLine(const clock::LocalTime& time, const ErrorInfo& error, const std::string& routine);

class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // Modal: returns when the user has pressed OK.
  virtual void showError(const std::string& text) = 0;
};

class ErrorReporter {
 public:
  ErrorReporter(UpdateFiles& files, const clock::Clock& clock, ErrorBox& box, std::string logPath)
      : files_(files), clock_(clock), box_(box), logPath_(std::move(logPath)) {}
  // The log line is written before the box waits, so the trace exists meanwhile; a log
  // that cannot be written costs only the line.
  void report(const ErrorInfo& error, const std::string& routine);

 private:
  UpdateFiles& files_;
  const clock::Clock& clock_;
  ErrorBox& box_;
  std::string logPath_;
};

}  // namespace vorna::narvel
