#pragma once
// The safe-address window: the safe addresses in a one-column grid, a box to add, change
// or delete one, and import from a CSV file. Modeless; closing it (in any way, also when
// the program ends) writes the list and hands it to the filter. The editor decides
// everything; this view forwards the user's events to it and draws what it says.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "safelist/safe_address_editor.h"
#include "common/win32/dialog_window.h"
#include "win32/list_grid.h"
#include "win32/message_box_dialogs.h"

namespace vorna::win32 {

class SafeAddressWindow final : public DialogWindow {
 public:
  // Makes the editor of one opening; its boxes are shown through the given dialogs.
  using EditorFactory = std::function<std::unique_ptr<safelist::SafeAddressEditor>(Dialogs&)>;

  SafeAddressWindow(EditorFactory makeEditor, std::string programFolder)
      : makeEditor_(std::move(makeEditor)), programFolder_(std::move(programFolder)) {}
  ~SafeAddressWindow() override;

  // Opens the window, or brings the open one forward.
  void open(HWND owner);
  // An address another window wrote to VORNA.TXT: shown, and kept when this one closes.
  void includeAddress(const std::string& address);
  // The program's end: the list is written (a failure is shown) and the window goes.
  void closeForEnd();

 private:
  void onInit() override;
  void onCommand(int id, int code) override;
  void showDefaultButton();
  void onNotify(const NMHDR& header) override;
  void onClose() override;
  void onDestroy() override;

  void setCaptions();
  // The CSV file the user picks in the system's file-open dialog, none when cancelled.
  std::optional<std::string> askForCsvFile();
  void showRows();

  EditorFactory makeEditor_;
  std::string programFolder_;  // UTF-8
  std::unique_ptr<MessageBoxDialogs> boxes_;
  std::unique_ptr<safelist::SafeAddressEditor> editor_;
  std::optional<ListGrid> grid_;
  bool drawing_ = false;  // the grid's own selection changes while it is refilled
};

}  // namespace vorna::win32
