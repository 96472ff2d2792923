#include "win32/posted_dialogs.h"

namespace vorna::win32 {

Answer PostedDialogs::show(const BoxMessage& box) {
  if (auto admitted = gate_.admit(box)) {
    ui_.post([this, shown = std::move(*admitted)] {
      struct Closing {
        settings::ErrorBoxGate& gate;
        ~Closing() { gate.closed(); }  // also when showing failed: the next box may come
      } closing{gate_};
      uiDialogs_.show(shown);
    });
  }
  return box.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

}  // namespace vorna::win32
