#pragma once
// The control panel: the socket states of every connection on one tab; the record of the
// blocklist lookups and each zone's health on the other. Created on first use, hidden or shown until
// the user closes it, which discards it with its rows.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/blocklist_order.h"
#include "controlpanel/control_panel_model.h"
#include "common/win32/dialog_window.h"
#include "win32/list_grid.h"

namespace vorna::win32 {

class ControlPanel final : public DialogWindow {
 public:
  using StatesRequest = std::function<void(std::function<void(const activity::SocketStates&)>)>;
  using HealthRequest = std::function<void(std::function<void(const analysis::BlocklistHealth&)>)>;
  struct Hooks {
    const settings::AccountTable& accounts;
    StatesRequest requestStates;  // asks the engine; the answer comes on the UI thread
    std::function<void()> reset;  // ends every session on the engine
    HealthRequest requestHealth;  // asks the engine; the answer comes on the UI thread
  };

  explicit ControlPanel(Hooks hooks);
  ~ControlPanel() override;

  void open(HWND owner);                                      // created if needed, shown
  // Created hidden if needed. While hidden the rows wait beside the grid and go into it
  // when the panel is shown: a list view that takes thousands of rows costs the
  // interface more than the mail, for a record nobody is looking at.
  void appendBlocklistRow(HWND owner, const analysis::BlocklistRow& row);
  void clearBlocklistRows();                                  // TimerReset
  // Ctrl+Tab moves between the tabs; the other dialog keys as in every dialog.
  bool translate(MSG& message) override;

 private:
  void onInit() override;
  void onCommand(int id, int code) override;
  void onNotify(const NMHDR& header) override;
  void onTimer(UINT_PTR timer) override;
  void onDestroy() override;
  bool onOwnMessage(UINT message) override;
  void rowsAdded();
  void addWaitingRows();
  void showNewestRow();
  void showTab(int tab);
  void showSocketStates();
  void fillSocketGrid(const activity::SocketStates& states);
  void showZoneHealth();
  bool lookupTabShown() const;

  Hooks hooks_;
  HFONT gridFont_ = nullptr;
  std::optional<ListGrid> sockets_;
  std::optional<ListGrid> blocklists_;
  std::optional<ListGrid> zoneHealth_;
  bool rowsArriving_ = false;  // the block-list grid is not drawn until kRowsAdded
  std::vector<analysis::BlocklistRow> waitingRows_;  // came while the panel was hidden
  // Lets an answer of the engine that arrives after the panel closed find it gone.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace vorna::win32
