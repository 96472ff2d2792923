#pragma once
// A report-style list view used as a grid: column titles, rows of text cells, and
// columns that widen to their widest cell and never narrow (a column of width zero
// stays hidden).
#include <windows.h>

#include <string>
#include <vector>

namespace vorna::win32 {

// How the cells' bytes are text: UTF-8 (the program's own texts), or the ANSI code
// page (what the settings files hold: addresses, servers).
enum class CellText { Utf8, Ansi };

class ListGrid {
 public:
  using Row = std::vector<std::string>;

  // font: the one the cells are drawn in (measured for the widths); null for the view's.
  // Column titles are always the program's own texts.
  ListGrid(HWND view, HFONT font, CellText cells);

  // The columns with their starting widths, the titles measured in.
  void setColumns(const Row& titles, std::vector<int> widths);
  void clear();
  void appendRow(const Row& cells);
  void setRows(const std::vector<Row>& rows);
  int rowCount() const;
  // Off while many rows are added, then on: the grid is drawn once.
  void setDrawing(bool on);
  // The row with the focus and selection, -1 when none.
  int selectedRow() const;
  // Makes the row the current one.
  void select(int row);
  // The row a notification of this grid says the user chose, -1 for none: a row
  // newly selected (by keyboard or mouse), or a row clicked, also when it was
  // highlighted already (a click beside the first column's text finds no item: the
  // selected row is the one clicked).
  int rowChosenBy(const NMHDR& header) const;
  // Makes the row the current one and scrolls it to the top of the visible area.
  void bringRowToTop(int row);
  HWND view() const { return view_; }

 private:
  void fit(const std::vector<Row>& rows, CellText encoding);
  int cellWidth(const std::wstring& text) const;

  HWND view_;
  HFONT font_;
  CellText cells_;
  std::vector<int> widths_;
};

}  // namespace vorna::win32
