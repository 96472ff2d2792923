#include "win32/message_box_dialogs.h"

#include <windows.h>

#include "common/win32/dialog_window.h"
#include "common/win32/wide_text.h"
#include "win32/resource_ids.h"

namespace vorna::win32 {
namespace {

UINT styleOf(const BoxMessage& box) {
  // In front of the topmost main window, and in front of whatever the user is doing.
  UINT style = (box.buttons == Buttons::YesNo ? MB_YESNO : MB_OK) | MB_TOPMOST | MB_SETFOREGROUND;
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
  const int chosen = MessageBoxW(owner_, widen(box.text).c_str(), widen(box.title).c_str(), styleOf(box));
  if (chosen == IDYES) return Answer::Yes;
  if (chosen == IDNO) return Answer::No;
  return Answer::Ok;
}

namespace {

// The input box: a prompt, a line to type in, OK and Cancel.
class InputBox final : public DialogWindow {
 public:
  InputBox(std::string prompt, std::string title) : prompt_(std::move(prompt)), title_(std::move(title)) {}

  // What was typed when OK was pressed; nothing after Cancel, Escape or the close button.
  std::optional<std::string> ask(HWND owner) {
    runModal(IDD_INPUT_BOX, owner);
    return answer_;
  }

 private:
  void onInit() override {
    SetWindowTextW(window(), widen(title_).c_str());
    setItemText(IDC_INPUT_PROMPT, prompt_);
  }
  void onCommand(int id, int /*code*/) override {
    if (id != IDOK) return;
    wchar_t text[256] = {};  // the answer is cut at 255 characters
    GetDlgItemTextW(window(), IDC_INPUT_ANSWER, text, 256);
    answer_ = narrow(text);
    endModal(IDOK);
  }
  void onClose() override { endModal(IDCANCEL); }

  std::string prompt_;
  std::string title_;
  std::optional<std::string> answer_;
};

}  // namespace

std::optional<std::string> MessageBoxDialogs::ask(const std::string& prompt, const std::string& title) {
  return InputBox(prompt, title).ask(owner_);
}

}  // namespace vorna::win32
