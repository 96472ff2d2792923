/*
 * admit and closed share open_ and logged_ under one mutex. Each admitted box must be followed by
 * a call to closed, or every later error is only counted.
 */
#include "settings/error_box_gate.h"

#include <string>

namespace vorna::settings {

std::string loggedMeanwhileNote(int count) {
  return count == 1 ? "1 more error was written to VORNA.LOG while the previous box was open."
                    : std::to_string(count) + " more errors were written to VORNA.LOG while the previous box was open.";
}

std::optional<BoxMessage> ErrorBoxGate::admit(BoxMessage box) {
  std::lock_guard lock(mutex_);
  if (open_) {
    ++logged_;
    return std::nullopt;
  }
  open_ = true;
  // Three errors arriving while a box is open leave logged_ at 3, so the next admitted box ends
  // with "3 more errors were written...".
  if (logged_ > 0) box.text += "\r\n\r\n" + loggedMeanwhileNote(logged_);
  logged_ = 0;
  return box;
}

void ErrorBoxGate::closed() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace vorna::settings
