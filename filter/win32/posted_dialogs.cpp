#include "win32/posted_dialogs.h"

namespace vorna::win32 {

Answer PostedDialogs::show(const BoxMessage& box) {
  ui_.post([this, box] { uiDialogs_.show(box); });
  return box.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

}  // namespace vorna::win32
