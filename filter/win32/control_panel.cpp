#include "win32/control_panel.h"

#include <commctrl.h>

#include "win32/resource_ids.h"
#include "win32/text_width.h"
#include "win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr int kCellMargin = 14;  // pixels a list view cell adds around its text

void setColumns(HWND grid, const controlpanel::GridRow& header, const std::vector<int>& widths) {
  ListView_SetExtendedListViewStyle(grid, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (std::size_t c = 0; c < header.size(); ++c) {
    auto text = widen(header[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = widths[c];
    column.pszText = text.data();
    SendMessageW(grid, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
}

// Makes the row the current one and scrolls it to the top of the visible area. The grids
// take one selection (LVS_SINGLESEL), so selecting the row unselects the last one; a
// pass over every row to unselect it would make each new row cost as many as there are.
void bringRowToTop(HWND grid, int row) {
  ListView_SetItemState(grid, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  RECT first{};
  if (!ListView_GetItemRect(grid, 0, &first, LVIR_BOUNDS)) return;
  const int height = first.bottom - first.top;
  ListView_Scroll(grid, 0, (row - ListView_GetTopIndex(grid)) * height);
}

constexpr UINT kRowsAdded = WM_APP + 50;  // posted to the panel after a burst of rows

}  // namespace

ControlPanel::ControlPanel(Hooks hooks) : hooks_(std::move(hooks)) {
  LOGFONTW font{};
  font.lfHeight = -13;
  lstrcpyW(font.lfFaceName, L"Courier New");
  gridFont_ = CreateFontIndirectW(&font);
}

ControlPanel::~ControlPanel() {
  if (window_ != nullptr) DestroyWindow(window_);
  DeleteObject(gridFont_);
}

void ControlPanel::create(HWND owner) {
  if (window_ != nullptr) return;
  CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONTROL_PANEL), owner, procedure,
                     reinterpret_cast<LPARAM>(this));
}

void ControlPanel::open(HWND owner) {
  create(owner);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

// Rows come in bursts (every list for every address of many messages), and a list view
// that redraws and scrolls for each row costs more than the mail: the grid is drawn and
// brought to its newest row once the rows waiting for the UI thread have been added.
void ControlPanel::appendBlocklistRow(HWND owner, const analysis::BlocklistRow& row) {
  create(owner);
  const HWND grid = GetDlgItem(window_, IDC_PANEL_MFGB);
  if (!rowsArriving_ && PostMessageW(window_, kRowsAdded, 0, 0)) {
    rowsArriving_ = true;
    SendMessageW(grid, WM_SETREDRAW, FALSE, 0);
  }
  addRow(grid, {row.QueryName, row.QueryAnswer}, blocklistWidths_);
  if (!rowsArriving_) bringRowToTop(grid, ListView_GetItemCount(grid) - 1);
}

void ControlPanel::rowsAdded() {
  rowsArriving_ = false;
  const HWND grid = GetDlgItem(window_, IDC_PANEL_MFGB);
  SendMessageW(grid, WM_SETREDRAW, TRUE, 0);
  bringRowToTop(grid, ListView_GetItemCount(grid) - 1);
  InvalidateRect(grid, nullptr, TRUE);
}

void ControlPanel::clearBlocklistRows() {
  if (window_ != nullptr) ListView_DeleteAllItems(GetDlgItem(window_, IDC_PANEL_MFGB));
}

bool ControlPanel::translate(MSG& message) {
  if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if (message.message == WM_KEYDOWN && ctrl && (message.wParam == VK_TAB || message.wParam == VK_NEXT)) {
    const HWND tabs = GetDlgItem(window_, IDC_PANEL_TABS);
    const int next = (TabCtrl_GetCurSel(tabs) + 1) % TabCtrl_GetItemCount(tabs);
    TabCtrl_SetCurSel(tabs, next);
    showTab(next);
    return true;
  }
  return IsDialogMessageW(window_, &message) != FALSE;
}

// Form_Load: the two tabs, the header rows, the socket grid as it is now.
void ControlPanel::onLoad() {
  const HWND tabs = GetDlgItem(window_, IDC_PANEL_TABS);
  const wchar_t* titles[] = {L"&Socket Status", L"&Block List Status"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(titles[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  socketWidths_ = {170, 60, 140};
  blocklistWidths_ = {340, 200};
  for (int id : {IDC_PANEL_MFGS, IDC_PANEL_MFGB}) {
    SendDlgItemMessageW(window_, id, WM_SETFONT, reinterpret_cast<WPARAM>(gridFont_), TRUE);
  }
  setColumns(GetDlgItem(window_, IDC_PANEL_MFGS), controlpanel::headerRow(controlpanel::kSocketGridFormat),
             socketWidths_);
  setColumns(GetDlgItem(window_, IDC_PANEL_MFGB), controlpanel::headerRow(controlpanel::kBlocklistGridFormat),
             blocklistWidths_);
  Socket_Status();
}

void ControlPanel::showTab(int tab) {
  for (int id : {IDC_PANEL_MFGS, IDC_PANEL_REFRESH, IDC_PANEL_RESET, IDC_PANEL_USCITA0}) {
    ShowWindow(GetDlgItem(window_, id), tab == 0 ? SW_SHOW : SW_HIDE);
  }
  for (int id : {IDC_PANEL_MFGB, IDC_PANEL_USCITA1}) ShowWindow(GetDlgItem(window_, id), tab == 1 ? SW_SHOW : SW_HIDE);
}

void ControlPanel::Socket_Status() {
  hooks_.requestStates([this, alive = std::weak_ptr<int>(generation_), generation = *generation_](
                           const controlpanel::SocketStates& states) {
    const auto current = alive.lock();
    if (current && *current == generation && window_ != nullptr) fillSocketGrid(states);
  });
}

void ControlPanel::fillSocketGrid(const controlpanel::SocketStates& states) {
  const HWND grid = GetDlgItem(window_, IDC_PANEL_MFGS);
  ListView_DeleteAllItems(grid);
  const auto rows = controlpanel::socketGridRows(hooks_.accounts, states);
  // The header row is the list view's own header; it is measured like the cells.
  controlpanel::fitColumns(socketWidths_, {rows.front()}, [this](const std::string& text) { return cellWidth(text); });
  for (std::size_t r = 1; r < rows.size(); ++r) addRow(grid, rows[r], socketWidths_);
}

void ControlPanel::addRow(HWND grid, const controlpanel::GridRow& row, std::vector<int>& widths) {
  const int index = ListView_GetItemCount(grid);
  for (std::size_t c = 0; c < row.size(); ++c) {
    auto text = widen(row[c]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.iSubItem = static_cast<int>(c);
    item.pszText = text.data();
    SendMessageW(grid, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Aggiusta_Larghezza_Colonne over the new row: the columns only ever grow.
  const auto before = widths;
  controlpanel::fitColumns(widths, {row}, [this](const std::string& text) { return cellWidth(text); });
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (widths[c] != before[c]) ListView_SetColumnWidth(grid, static_cast<int>(c), widths[c]);
  }
}

// lbl_lengtor: the width of a text in the grids' font.
int ControlPanel::cellWidth(const std::string& text) { return textWidth(window_, gridFont_, widen(text)) + kCellMargin; }

INT_PTR CALLBACK ControlPanel::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ControlPanel*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr && message != WM_INITDIALOG) return FALSE;  // the controls' first messages
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      self = reinterpret_cast<ControlPanel*>(lParam);
      self->window_ = dialog;
      // The program's icon, from the main window's class.
      SendMessageW(dialog, WM_SETICON, ICON_SMALL, GetClassLongPtrW(GetWindow(dialog, GW_OWNER), GCLP_HICONSM));
      self->onLoad();
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
        self->showTab(TabCtrl_GetCurSel(GetDlgItem(dialog, IDC_PANEL_TABS)));
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PANEL_REFRESH: self->Socket_Status(); break;
        case IDC_PANEL_RESET:
          self->hooks_.reset();
          self->Socket_Status();
          break;
        case IDC_PANEL_USCITA0:
        case IDC_PANEL_USCITA1:
        case IDCANCEL: DestroyWindow(dialog); break;
      }
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case kRowsAdded:
      self->rowsAdded();
      return TRUE;
    case WM_DESTROY:
      self->window_ = nullptr;
      self->rowsArriving_ = false;
      ++*self->generation_;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace vorna::win32
