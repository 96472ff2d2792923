#pragma once
// The DNS blocklists window: the zones in the order they are asked, each with its health
// and the time of its last answer; a box for a zone name with Add, and Remove, Up, Down,
// Restore defaults and Exit. Modeless. The editor decides everything and writes each
// change to VORNA.INI at once, handing it to the engine, so it applies from the next
// message; this view forwards the user's events to it and draws what it says. The health
// is asked of the engine when the window opens, after each change and every few seconds.
#include <functional>
#include <memory>
#include <optional>

#include "analysis/zone_health.h"
#include "blocklists/zone_list_editor.h"
#include "common/win32/dialog_window.h"
#include "win32/list_grid.h"
#include "win32/message_box_dialogs.h"

namespace vorna::win32 {

class ZoneListWindow final : public DialogWindow {
 public:
  // Makes the editor of one opening; its boxes are shown through the given dialogs.
  using EditorFactory = std::function<std::unique_ptr<blocklists::ZoneListEditor>(Dialogs&)>;
  // Asks the engine for the zones' health; the answer comes on the UI thread.
  using HealthRequest = std::function<void(std::function<void(const analysis::BlocklistHealth&)>)>;

  ZoneListWindow(EditorFactory makeEditor, HealthRequest requestHealth)
      : makeEditor_(std::move(makeEditor)), requestHealth_(std::move(requestHealth)) {}
  ~ZoneListWindow() override;

  // Opens the window, or brings the open one forward.
  void open(HWND owner);

 private:
  void onInit() override;
  void onCommand(int id, int code) override;
  void onNotify(const NMHDR& header) override;
  void onTimer(UINT_PTR timer) override;
  void onDestroy() override;

  void setCaptions();
  void showRows();
  // Remove, Up and Down as the selection allows.
  void enableButtons();
  void askHealth();

  EditorFactory makeEditor_;
  HealthRequest requestHealth_;
  std::unique_ptr<MessageBoxDialogs> boxes_;
  std::unique_ptr<blocklists::ZoneListEditor> editor_;
  std::optional<ListGrid> grid_;
  bool drawing_ = false;  // the grid's own selection changes while it is refilled
  // Lets a health answer that arrives after the window closed find it gone.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace vorna::win32
