#pragma once
// frmControlPanel: the socket states of every connection (MFGS) and the record of the
// blocklist lookups (MFGB), on two tabs. Created on first use, hidden or shown until
// the user closes it, which discards it with its rows.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "analysis/blocklist_order.h"
#include "controlpanel/control_panel_model.h"

namespace vorna::win32 {

class ControlPanel {
 public:
  using StatesRequest = std::function<void(std::function<void(const controlpanel::SocketStates&)>)>;
  struct Hooks {
    const settings::AccountTable& accounts;
    StatesRequest requestStates;  // asks the engine; the answer comes on the UI thread
    std::function<void()> reset;  // Reset_Socket on the engine
  };

  explicit ControlPanel(Hooks hooks);
  ~ControlPanel();

  void open(HWND owner);                                      // created if needed, shown
  void appendBlocklistRow(HWND owner, const analysis::BlocklistRow& row);  // created hidden if needed
  void clearBlocklistRows();                                  // TimerReset
  // Keyboard handling of the panel inside the message loop (Ctrl+Tab, dialog keys).
  bool translate(MSG& message);
  HWND window() const { return window_; }

 private:
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void create(HWND owner);
  void onLoad();
  void showTab(int tab);
  void Socket_Status();
  void fillSocketGrid(const controlpanel::SocketStates& states);
  void addRow(HWND grid, const controlpanel::GridRow& row, std::vector<int>& widths);
  void rowsAdded();
  int cellWidth(const std::string& text);

  Hooks hooks_;
  HWND window_ = nullptr;
  HFONT gridFont_ = nullptr;
  std::vector<int> socketWidths_;
  std::vector<int> blocklistWidths_;
  bool rowsArriving_ = false;  // the block-list grid is not redrawn until kRowsAdded
  // Lets an answer of the engine that arrives after the panel closed find it gone.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace vorna::win32
