#include "win32/message_box_dialogs.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace vorna::win32 {
namespace {

UINT styleOf(const BoxMessage& box) {
  UINT style = box.buttons == Buttons::YesNo ? MB_YESNO : MB_OK;
  switch (box.icon) {
    case BoxIcon::Critical: style |= MB_ICONHAND; break;
    case BoxIcon::Question: style |= MB_ICONQUESTION; break;
    case BoxIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
    case BoxIcon::Information: style |= MB_ICONINFORMATION; break;
    case BoxIcon::None: break;
  }
  return style;
}

}  // namespace

Answer MessageBoxDialogs::show(const BoxMessage& box) {
  const int chosen = MessageBoxW(nullptr, widen(box.text).c_str(), widen(box.title).c_str(), styleOf(box));
  if (chosen == IDYES) return Answer::Yes;
  if (chosen == IDNO) return Answer::No;
  return Answer::Ok;
}

std::optional<std::string> MessageBoxDialogs::ask(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace vorna::win32
