#pragma once
// Dialogs as Windows message boxes, texts handed over as wide strings.
#include "ports/dialogs.h"

namespace vorna::win32 {

class MessageBoxDialogs final : public Dialogs {
 public:
  Answer show(const BoxMessage& box) override;
  // The input box (the dialog IDD_INPUT_BOX of the program's resources).
  std::optional<std::string> ask(const std::string& prompt, const std::string& title) override;
};

}  // namespace vorna::win32
