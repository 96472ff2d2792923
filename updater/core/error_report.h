#pragma once
// The report of an error trapped in one of the run's procedures: a box titled "Narvel"
// and a line in Narvel.LOG beside the updater.
#include <string>
#include <vector>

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

// The errors of a run: each one's log line is written at once; the user sees them all
// in one box at the end of the run, not a box per file.
class ErrorReporter {
 public:
  ErrorReporter(UpdateFiles& files, const clock::Clock& clock, ErrorBox& box, std::string logPath)
      : files_(files), clock_(clock), box_(box), logPath_(std::move(logPath)) {}
  // The log line now (a log that cannot be written costs only the line); the box's text
  // waits for showCollected.
  void report(const ErrorInfo& error, const std::string& routine);
  // One box with every error reported since the last box, in order, each as its own box
  // would have said it; none when there was none.
  void showCollected();
  bool anyCollected() const { return !collected_.empty(); }

 private:
  UpdateFiles& files_;
  const clock::Clock& clock_;
  ErrorBox& box_;
  std::string logPath_;
  std::vector<std::string> collected_;
};

}  // namespace vorna::narvel
