#include "win32/message_box_dialogs.h"

#include <windows.h>

#include "win32/resource_ids.h"
#include "win32/wide_text.h"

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

struct InputBox {
  std::wstring prompt;
  std::wstring title;
  std::optional<std::wstring> answer;
};

INT_PTR CALLBACK inputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<InputBox*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      box = reinterpret_cast<InputBox*>(lParam);
      SetWindowTextW(dialog, box->title.c_str());
      SetDlgItemTextW(dialog, IDC_INPUT_PROMPT, box->prompt.c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        wchar_t text[256] = {};
        GetDlgItemTextW(dialog, IDC_INPUT_ANSWER, text, 256);
        box->answer = text;
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::string> MessageBoxDialogs::ask(const std::string& prompt, const std::string& title) {
  InputBox box{widen(prompt), widen(title), std::nullopt};
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INPUT_BOX), owner_, inputBoxProcedure,
                  reinterpret_cast<LPARAM>(&box));
  if (!box.answer) return std::nullopt;
  return narrow(*box.answer);
}

}  // namespace vorna::win32
