#pragma once
// The operations list: every step of a run as a time-stamped line. The model holds the
// lines; the window mirrors each one as it is added.
#include <functional>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "core/texts.h"

namespace vorna::narvel {

// "dd/mm/yyyy - hh:nn:ss - ", the start of every list line.
std::string formatListTime(const clock::LocalTime& t);

class OperationsList {
 public:
  using LineAdded = std::function<void(const std::string& line)>;
  OperationsList(const clock::Clock& clock, Texts texts, LineAdded lineAdded)
      : clock_(clock), texts_(texts), lineAdded_(std::move(lineAdded)) {}

  // Appends the time-stamped line; the view selects it, so the list scrolls to it.
  void addLine(const std::string& text);
  // True when no line carries "(state)" at its end yet.
  bool isNewState(int state) const;
  // One state notification of the HTTP client: each code is written once per program run.
  void showState(int state);

  const std::vector<std::string>& lines() const { return lines_; }
  // The texts in the window's language, for the run's own lines.
  const Texts& texts() const { return texts_; }

 private:
  const clock::Clock& clock_;
  Texts texts_;
  LineAdded lineAdded_;
  std::vector<std::string> lines_;
};

}  // namespace vorna::narvel
