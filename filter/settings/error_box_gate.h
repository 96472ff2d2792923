#pragma once
// One error box at a time. Boxes posted from the engine would otherwise open each inside
// the previous one's modal loop: a provider failing at every poll stacks dozens an hour
// until the UI thread's stack runs out. While a box is open, further errors only reach
// VORNA.LOG (their reporter writes the line first) and are counted; the next box says how
// many were logged meanwhile. Safe to use from any thread.
#include <mutex>
#include <optional>

#include "ports/dialogs.h"

namespace vorna::settings {

class ErrorBoxGate {
 public:
  // The box to show now, with the note of the errors logged since the last one was
  // shown; nothing while a box is open (the error is counted instead).
  std::optional<BoxMessage> admit(BoxMessage box);
  // The box admitted last has been closed.
  void closed();

 private:
  std::mutex mutex_;
  bool open_ = false;
  int logged_ = 0;
};

// The note added to a box when errors were only logged while the previous one was open.
std::string loggedMeanwhileNote(int count);

}  // namespace vorna::settings
