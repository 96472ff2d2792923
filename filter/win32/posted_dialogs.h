#pragma once
// Dialogs for the engine thread: a box is posted to the UI thread and shown there, and
// the engine goes on at once, so a box waiting for its OK never stops mail. One box at a
// time: while it is open, further boxes are only counted (their errors are in VORNA.LOG)
// and the next one says how many. The engine asks no questions; one would take its safe
// answer.
#include "ports/dialogs.h"
#include "settings/error_box_gate.h"
#include "win32/ui_dispatcher.h"

namespace vorna::win32 {

class PostedDialogs final : public Dialogs {
 public:
  PostedDialogs(UiDispatcher& ui, Dialogs& uiDialogs) : ui_(ui), uiDialogs_(uiDialogs) {}
  Answer show(const BoxMessage& box) override;
  std::optional<std::string> ask(const std::string&, const std::string&) override { return std::nullopt; }

 private:
  UiDispatcher& ui_;
  Dialogs& uiDialogs_;
  settings::ErrorBoxGate gate_;
};

}  // namespace vorna::win32
