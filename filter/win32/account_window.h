#pragma once
// The account window: the accounts the filter serves, automatic configuration and
// restore, and hand entry. Modeless; created when opened from the menu and discarded
// when closed. The presenter decides everything; this view forwards the user's events
// to it and draws what it says.
#include <functional>
#include <memory>
#include <optional>

#include "accounts/account_window.h"
#include "common/win32/dialog_window.h"
#include "win32/list_grid.h"
#include "win32/message_box_dialogs.h"

namespace vorna::win32 {

class AccountWindow final : public DialogWindow {
 public:
  // Makes the presenter of one opening; its boxes are shown through the given dialogs.
  using PresenterFactory = std::function<std::unique_ptr<accounts::AccountWindowPresenter>(Dialogs&)>;

  explicit AccountWindow(PresenterFactory makePresenter) : makePresenter_(std::move(makePresenter)) {}
  ~AccountWindow() override { destroy(); }

  // Opens the window, or brings the open one forward.
  void open(HWND owner);

 private:
  void onInit() override;
  void onCommand(int id, int code) override;
  void onNotify(const NMHDR& header) override;
  void onDestroy() override;

  void setCaptions();
  void takeBoxes();
  void showSecurity(settings::Security security);
  void showView();
  void showEntry();
  void showDefaultButton();

  PresenterFactory makePresenter_;
  std::unique_ptr<MessageBoxDialogs> boxes_;
  std::unique_ptr<accounts::AccountWindowPresenter> presenter_;
  std::optional<ListGrid> grid_;
  bool drawing_ = false;  // the grid's own selection changes while it is refilled
  bool filling_ = false;  // the boxes change because the presenter filled them
};

}  // namespace vorna::win32
