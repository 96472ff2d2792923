#pragma once
// Dialogs as Windows message boxes, texts handed over as wide strings.
#include <windows.h>

#include "ports/dialogs.h"

namespace vorna::win32 {

class MessageBoxDialogs final : public Dialogs {
 public:
  MessageBoxDialogs() = default;
  // Boxes of a window: the window waits for them (no second click while one is open).
  explicit MessageBoxDialogs(HWND owner) : owner_(owner) {}
  Answer show(const BoxMessage& box) override;
  // The input box (the dialog IDD_INPUT_BOX of the program's resources).
  std::optional<std::string> ask(const std::string& prompt, const std::string& title) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace vorna::win32
