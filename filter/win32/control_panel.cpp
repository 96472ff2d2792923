#include "win32/control_panel.h"

#include "win32/resource_ids.h"

namespace vorna::win32 {
namespace {

constexpr UINT kRowsAdded = WM_APP + 50;  // posted to the panel after a burst of rows
// The zones' health is asked again while the lookup tab is in view.
constexpr UINT_PTR kHealthTimer = 1;
constexpr UINT kHealthEveryMs = 3000;

}  // namespace

ControlPanel::ControlPanel(Hooks hooks) : hooks_(std::move(hooks)) {
  LOGFONTW font{};
  font.lfHeight = -13;
  lstrcpyW(font.lfFaceName, L"Courier New");
  gridFont_ = CreateFontIndirectW(&font);
}

ControlPanel::~ControlPanel() {
  destroy();
  DeleteObject(gridFont_);
}

void ControlPanel::open(HWND owner) {
  createFrom(IDD_CONTROL_PANEL, owner, Taskbar::OwnButton);
  addWaitingRows();
  ShowWindow(window(), SW_SHOW);
  SetForegroundWindow(window());
}

void ControlPanel::addWaitingRows() {
  if (waitingRows_.empty()) return;
  blocklists_->setDrawing(false);
  for (const auto& row : waitingRows_) blocklists_->appendRow({row.QueryName, row.QueryAnswer});
  waitingRows_.clear();
  waitingRows_.shrink_to_fit();
  showNewestRow();
}

// Rows come in bursts (every list for every address of many messages), and a list view
// that redraws and scrolls for each row costs more than the mail: the grid is drawn and
// brought to its newest row once the rows waiting for the UI thread have been added.
void ControlPanel::appendBlocklistRow(HWND owner, const analysis::BlocklistRow& row) {
  createFrom(IDD_CONTROL_PANEL, owner, Taskbar::OwnButton);
  if (!IsWindowVisible(window())) return waitingRows_.push_back(row);
  if (!rowsArriving_ && PostMessageW(window(), kRowsAdded, 0, 0)) {
    rowsArriving_ = true;
    blocklists_->setDrawing(false);
  }
  blocklists_->appendRow({row.QueryName, row.QueryAnswer});
  if (!rowsArriving_) blocklists_->bringRowToTop(blocklists_->rowCount() - 1);
}

bool ControlPanel::onOwnMessage(UINT message) {
  if (message != kRowsAdded) return false;
  rowsAdded();
  return true;
}

void ControlPanel::rowsAdded() {
  rowsArriving_ = false;
  showNewestRow();
}

// After rows were added with drawing off: drawn once, scrolled to the newest.
void ControlPanel::showNewestRow() {
  blocklists_->setDrawing(true);
  blocklists_->bringRowToTop(blocklists_->rowCount() - 1);
}

void ControlPanel::clearBlocklistRows() {
  waitingRows_.clear();
  if (isOpen()) blocklists_->clear();
}

bool ControlPanel::translate(MSG& message) {
  if (!isOpen() || (message.hwnd != window() && !IsChild(window(), message.hwnd))) return false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (message.message == WM_KEYDOWN && ctrl && (message.wParam == VK_TAB || message.wParam == VK_NEXT)) {
    const HWND tabs = item(IDC_PANEL_TABS);
    const int next = (TabCtrl_GetCurSel(tabs) + 1) % TabCtrl_GetItemCount(tabs);
    TabCtrl_SetCurSel(tabs, next);
    showTab(next);
    return true;
  }
  return DialogWindow::translate(message);
}

// Opening: the two tabs, the header rows, the socket grid as it is now, the zones' health
// as the engine last saw it.
void ControlPanel::onInit() {
  takeOwnerIcon();
  const HWND tabs = item(IDC_PANEL_TABS);
  const wchar_t* titles[] = {L"&Socket Status", L"&Block List Status"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<wchar_t*>(titles[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
  }
  for (int id : {IDC_PANEL_MFGS, IDC_PANEL_MFGB, IDC_PANEL_ZONES}) SendMessageW(item(id), WM_SETFONT, reinterpret_cast<WPARAM>(gridFont_), TRUE);
  sockets_.emplace(item(IDC_PANEL_MFGS), gridFont_, CellText::Ansi);
  sockets_->setColumns(controlpanel::headerRow(controlpanel::kSocketGridFormat), {170, 60, 140});
  blocklists_.emplace(item(IDC_PANEL_MFGB), gridFont_, CellText::Utf8);
  blocklists_->setColumns(controlpanel::headerRow(controlpanel::kBlocklistGridFormat), {340, 200});
  zoneHealth_.emplace(item(IDC_PANEL_ZONES), gridFont_, CellText::Utf8);
  zoneHealth_->setColumns(controlpanel::zoneHealthGridRows({}).front(), {200, 250, 80});
  showSocketStates();
  showZoneHealth();
  SetTimer(window(), kHealthTimer, kHealthEveryMs, nullptr);
}

void ControlPanel::onCommand(int id, int) {
  switch (id) {
    case IDC_PANEL_REFRESH: showSocketStates(); break;
    case IDC_PANEL_RESET:
      hooks_.reset();
      showSocketStates();
      break;
    case IDC_PANEL_USCITA0:
    case IDC_PANEL_USCITA1: destroy(); break;
  }
}

void ControlPanel::onNotify(const NMHDR& header) {
  if (header.code == TCN_SELCHANGE) showTab(TabCtrl_GetCurSel(item(IDC_PANEL_TABS)));
}

void ControlPanel::onTimer(UINT_PTR timer) {
  if (timer == kHealthTimer && lookupTabShown()) showZoneHealth();
}

void ControlPanel::onDestroy() {
  KillTimer(window(), kHealthTimer);
  rowsArriving_ = false;
  waitingRows_.clear();
  sockets_.reset();
  blocklists_.reset();
  zoneHealth_.reset();
  ++*generation_;
}

void ControlPanel::showTab(int tab) {
  for (int id : {IDC_PANEL_MFGS, IDC_PANEL_REFRESH, IDC_PANEL_RESET, IDC_PANEL_USCITA0}) {
    ShowWindow(item(id), tab == 0 ? SW_SHOW : SW_HIDE);
  }
  for (int id : {IDC_PANEL_MFGB, IDC_PANEL_ZONES, IDC_PANEL_USCITA1}) {
    ShowWindow(item(id), tab == 1 ? SW_SHOW : SW_HIDE);
  }
  if (tab == 1) showZoneHealth();
}

bool ControlPanel::lookupTabShown() const { return TabCtrl_GetCurSel(item(IDC_PANEL_TABS)) == 1; }

void ControlPanel::showSocketStates() {
  hooks_.requestStates([this, alive = std::weak_ptr<int>(generation_), generation = *generation_](
                           const activity::SocketStates& states) {
    const auto current = alive.lock();
    if (current && *current == generation && isOpen()) fillSocketGrid(states);
  });
}

void ControlPanel::fillSocketGrid(const activity::SocketStates& states) {
  auto rows = controlpanel::socketGridRows(hooks_.accounts, states);
  rows.erase(rows.begin());  // the header row is the list view's own header
  sockets_->setRows(rows);
}

void ControlPanel::showZoneHealth() {
  hooks_.requestHealth([this, alive = std::weak_ptr<int>(generation_), generation = *generation_](
                           const analysis::BlocklistHealth& health) {
    const auto current = alive.lock();
    if (!current || *current != generation || !isOpen()) return;
    auto rows = controlpanel::zoneHealthGridRows(health);
    rows.erase(rows.begin());  // the header row is the list view's own header
    zoneHealth_->setRows(rows);
  });
}

}  // namespace vorna::win32
