#pragma once
// The one window procedure of the programs' dialogs, modeless and modal. A window class
// derives from DialogWindow, creates itself from its dialog resource and answers the
// events it cares about; the procedure finds the object through the user-data pointer
// written once, when the dialog is created.
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace vorna::win32 {

class DialogWindow {
 public:
  DialogWindow() = default;
  virtual ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND window() const { return window_; }
  bool isOpen() const { return window_ != nullptr; }
  // Closes the window as its close button does.
  void close() {
    if (isOpen()) onClose();
  }
  // Closes the window at once; the object stays and can create it again.
  void destroy();
  // The dialog keys (Tab, the underlined letters, Return, Escape) of this window,
  // inside the program's message loop.
  virtual bool translate(MSG& message);

 protected:
  // How a modeless window stands beside the window given as its owner.
  enum class Taskbar {
    None,       // owned by it: no button of its own, hidden and minimized with it
    OwnButton,  // a button of its own (a taskbar lists unowned windows), so it can be
                // brought back while the owner is hidden; topmost as an owned window
                // of a topmost owner would be
  };
  // Creates the dialog from the program's resources, hidden or shown as the resource
  // says; onInit has run when this returns. The window takes its icon from `owner`.
  void createFrom(int resourceId, HWND owner, Taskbar taskbar = Taskbar::None);
  // Runs the dialog as a modal box: returns the result given to endModal.
  INT_PTR runModal(int resourceId, HWND owner);
  void endModal(INT_PTR result) const { EndDialog(window_, result); }

  virtual void onInit() {}
  virtual void onCommand(int /*id*/, int /*code*/) {}
  virtual void onNotify(const NMHDR& /*header*/) {}
  virtual void onTimer(UINT_PTR /*timer*/) {}
  // The client area's new size (a window that can be resized lays itself out); true when handled.
  virtual bool onSize(int /*width*/, int /*height*/) { return false; }
  // A message of the window's own (WM_APP and up); true when handled.
  virtual bool onOwnMessage(UINT /*message*/) { return false; }
  // Any message the handlers above do not take (by default the window's own ones); true
  // when handled.
  virtual bool onMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return message >= WM_APP && onOwnMessage(message);
  }
  // The close button, Escape and Alt+F4: the window goes.
  virtual void onClose() { destroy(); }
  // The window is going; the object is still whole.
  virtual void onDestroy() {}

  // In onInit: the control that starts with the focus instead of the first one.
  void setInitialFocus(int id) {
    SetFocus(item(id));
    initialFocusSet_ = true;
  }
  HWND item(int id) const { return GetDlgItem(window_, id); }
  void setItemText(int id, const std::string& text) const;
  std::string itemText(int id) const;
  // The same for what the settings files hold, in the ANSI code page.
  void setItemAnsiText(int id, const std::string& bytes) const;
  std::string itemAnsiText(int id) const;
  void enableItem(int id, bool enabled) const { EnableWindow(item(id), enabled ? TRUE : FALSE); }
  // After controls were disabled: the focus leaves a disabled one for the next control,
  // so the keyboard keeps working in the window.
  void moveFocusOffDisabled() const;
  // The program's icons, from the window class of the owner given at creation.
  void takeOwnerIcon() const;

 private:
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HWND iconSource_ = nullptr;
  bool initialFocusSet_ = false;
};

}  // namespace vorna::win32
