/*
 * Runs each dialog through one static procedure. The object's address comes in as the creation
 * parameter, is stored in DWLP_USER at WM_INITDIALOG, and from then on handle turns each message
 * into a call of a virtual hook. WM_DESTROY clears that pointer and window_, so after destroy or
 * the end of a modal run the object counts as closed and can create the window again.
 */
#include "common/win32/dialog_window.h"

#include "common/win32/text_width.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {

DialogWindow::~DialogWindow() {
  if (window_ == nullptr) return;
  // The derived part is gone already: the procedure must not reach this object again.
  SetWindowLongPtrW(window_, DWLP_USER, 0);
  DestroyWindow(window_);
}

void DialogWindow::destroy() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool DialogWindow::translate(MSG& message) {
  // Only messages for this window and its controls go to IsDialogMessageW, which would otherwise
  // take keys meant for another window of the loop.
  if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  return IsDialogMessageW(window_, &message) != FALSE;
}

void DialogWindow::createFrom(int resourceId, HWND owner, Taskbar taskbar) {
  if (window_ != nullptr) return;
  iconSource_ = owner;
  const bool ownButton = taskbar == Taskbar::OwnButton;
  CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), ownButton ? nullptr : owner, procedure,
                     reinterpret_cast<LPARAM>(this));
  // window_ is set inside CreateDialogParamW, at WM_INITDIALOG; it stays null when creation fails.
  if (ownButton && window_ != nullptr) {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

INT_PTR DialogWindow::runModal(int resourceId, HWND owner) {
  iconSource_ = owner;
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), owner, procedure,
                         reinterpret_cast<LPARAM>(this));
}

void DialogWindow::setItemText(int id, const std::string& text) const {
  SetDlgItemTextW(window_, id, widen(text).c_str());
}

std::string DialogWindow::itemText(int id) const { return narrow(windowText(item(id))); }

void DialogWindow::setItemAnsiText(int id, const std::string& bytes) const {
  SetDlgItemTextW(window_, id, fromAnsi(bytes).c_str());
}

std::string DialogWindow::itemAnsiText(int id) const { return toAnsi(windowText(item(id))); }

void DialogWindow::moveFocusOffDisabled() const {
  // A control loses the focus when it is disabled: then nothing in the window has it.
  if (GetActiveWindow() != window_) return;
  const HWND focus = GetFocus();
  // WM_NEXTDLGCTL with 0 and FALSE moves the focus to the next tab stop.
  if (focus == nullptr || focus == window_ || !IsWindowEnabled(focus)) SendMessageW(window_, WM_NEXTDLGCTL, 0, FALSE);
}

void DialogWindow::takeOwnerIcon() const {
  const HWND owner = iconSource_;
  if (owner == nullptr) return;
  SendMessageW(window_, WM_SETICON, ICON_SMALL, GetClassLongPtrW(owner, GCLP_HICONSM));
  SendMessageW(window_, WM_SETICON, ICON_BIG, GetClassLongPtrW(owner, GCLP_HICON));
}

INT_PTR CALLBACK DialogWindow::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<DialogWindow*>(lParam);
    self->window_ = dialog;
    self->initialFocusSet_ = false;
    self->onInit();
    return self->initialFocusSet_ ? FALSE : TRUE;  // FALSE: the focus is set
  }
  // Messages before WM_INITDIALOG (the controls' creation) and after the owner let go.
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // The pointer is null before WM_INITDIALOG and once the destructor or WM_DESTROY has cleared it;
  // FALSE then leaves the message to the dialog manager.
  return self == nullptr ? FALSE : self->handle(message, wParam, lParam);
}

INT_PTR DialogWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // IDCANCEL arrives for Escape as well as for a Cancel button, so both close the window as
      // WM_CLOSE does.
      if (LOWORD(wParam) == IDCANCEL) {
        onClose();
      } else {
        onCommand(LOWORD(wParam), HIWORD(wParam));
      }
      return TRUE;
    case WM_NOTIFY:
      onNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_TIMER:
      onTimer(wParam);
      return TRUE;
    case WM_SIZE:
      return onSize(LOWORD(lParam), HIWORD(lParam)) ? TRUE : FALSE;
    case WM_CLOSE:
      onClose();
      return TRUE;
    case WM_DESTROY:
      onDestroy();
      // This runs after onDestroy, so the hook still sees window_; clearing both marks the object
      // closed and keeps later messages, such as WM_NCDESTROY, from reaching it.
      SetWindowLongPtrW(window_, DWLP_USER, 0);
      window_ = nullptr;
      return TRUE;
    default:
      return onMessage(message, wParam, lParam) ? TRUE : FALSE;
  }
}

}  // namespace vorna::win32
