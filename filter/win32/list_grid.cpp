/*
 * Shows rows of text in a report-style list view used as a grid. setColumns inserts the titled
 * columns and appendRow writes each row's cells, so columns must exist first: appendRow writes
 * only as many cells as widths_ has entries. After each insert, fit measures the new texts in the
 * grid's font plus a margin and resizes only the columns whose width changed. setRows turns
 * drawing off around a clear and a series of appends. rowChosenBy turns list view notifications
 * into the row the user picked.
 */
#include "win32/list_grid.h"

#include <commctrl.h>

#include "controlpanel/control_panel_model.h"
#include "common/win32/text_width.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr int kCellMargin = 14;  // pixels a list view cell adds around its text

std::wstring screenText(const std::string& text, CellText encoding) {
  // Ansi cells are converted from the code page; everything else is read as UTF-8.
  return encoding == CellText::Ansi ? fromAnsi(text) : widen(text);
}

void setCell(HWND view, int row, int column, std::wstring wide) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = wide.data();
  // Column 0 inserts the row and later columns set its subitems, so column 0 has to come first, as
  // appendRow's loop order ensures.
  SendMessageW(view, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

ListGrid::ListGrid(HWND view, HFONT font, CellText cells)
    : view_(view),
      font_(font != nullptr ? font : reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0))),
      cells_(cells) {
  ListView_SetExtendedListViewStyle(view_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

void ListGrid::setColumns(const Row& titles, std::vector<int> widths) {
  widths_ = std::move(widths);
  // A title with no given width starts at 0, and surplus widths are dropped: three titles with
  // {80} give {80, 0, 0}.
  widths_.resize(titles.size(), 0);
  for (std::size_t c = 0; c < titles.size(); ++c) {
    auto text = widen(titles[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = widths_[c];
    column.pszText = text.data();
    SendMessageW(view_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  // Titles are measured as UTF-8 whatever the grid's cell encoding is.
  fit({titles}, CellText::Utf8);
}

void ListGrid::clear() { ListView_DeleteAllItems(view_); }

void ListGrid::appendRow(const Row& cells) {
  const int row = rowCount();
  // Cells beyond the number of columns are ignored.
  for (std::size_t c = 0; c < cells.size() && c < widths_.size(); ++c) {
    setCell(view_, row, static_cast<int>(c), screenText(cells[c], cells_));
  }
  fit({cells}, cells_);
}

void ListGrid::setRows(const std::vector<Row>& rows) {
  setDrawing(false);
  clear();
  for (const auto& row : rows) appendRow(row);
  setDrawing(true);
}

void ListGrid::setDrawing(bool on) {
  SendMessageW(view_, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(view_, nullptr, TRUE);
}

int ListGrid::rowCount() const { return ListView_GetItemCount(view_); }

int ListGrid::selectedRow() const { return ListView_GetNextItem(view_, -1, LVNI_SELECTED); }

// The grids take one selection (LVS_SINGLESEL), so selecting the row unselects the last
// one; a pass over every row to unselect it would make each new row cost as many as
// there are.
void ListGrid::select(int row) {
  ListView_SetItemState(view_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListGrid::bringRowToTop(int row) {
  select(row);
  RECT first{};
  // An empty grid has no row 0 and nothing to scroll; row 0's height stands for every row's.
  if (!ListView_GetItemRect(view_, 0, &first, LVIR_BOUNDS)) return;
  const int height = first.bottom - first.top;
  // With the top row at 3, row 10 and rows 20 pixels high, this scrolls 140 pixels down; a row
  // above the top gives a negative amount and scrolls up.
  ListView_Scroll(view_, 0, (row - ListView_GetTopIndex(view_)) * height);
}

// Aggiusta_Larghezza_Colonne over the given rows: the columns only ever grow.
void ListGrid::fit(const std::vector<Row>& rows, CellText encoding) {
  // The copy lets the loop below resize only the columns that changed.
  const auto before = widths_;
  controlpanel::fitColumns(widths_, rows,
                           [&](const std::string& text) { return cellWidth(screenText(text, encoding)); });
  for (std::size_t c = 0; c < widths_.size(); ++c) {
    if (widths_[c] != before[c]) ListView_SetColumnWidth(view_, static_cast<int>(c), widths_[c]);
  }
}

// lbl_lengtor: the width of a text in the grid's font.
int ListGrid::cellWidth(const std::wstring& text) const { return textWidth(view_, font_, text) + kCellMargin; }

}  // namespace vorna::win32

namespace vorna::win32 {

int ListGrid::rowChosenBy(const NMHDR& header) const {
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Only a change into the selected state counts, so the notification for the row losing its
    // selection returns -1.
    const bool newlySelected = (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0;
    return newlySelected ? change.iItem : -1;
  }
  if (header.code == NM_CLICK) {
    const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
    // A click that hits no item falls back to the current selection.
    return row < 0 ? selectedRow() : row;
  }
  return -1;
}

}  // namespace vorna::win32
