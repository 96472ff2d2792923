#include "win32/safe_address_window.h"

#include <commdlg.h>

#include "win32/resource_ids.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {

SafeAddressWindow::~SafeAddressWindow() { closeForEnd(); }  // the list is written however the window goes

void SafeAddressWindow::closeForEnd() {
  if (!isOpen()) return;
  editor_->close();
  destroy();
}

void SafeAddressWindow::includeAddress(const std::string& address) {
  if (!isOpen()) return;
  editor_->includeAddress(address);
  showRows();
}

void SafeAddressWindow::open(HWND owner) {
  createFrom(IDD_SAFE_ADDRESSES, owner, Taskbar::OwnButton);
  ShowWindow(window(), SW_SHOWNORMAL);
  SetForegroundWindow(window());
}

// Opening: captions, the grid's header, the sorted rows.
void SafeAddressWindow::onInit() {
  takeOwnerIcon();
  boxes_ = std::make_unique<MessageBoxDialogs>(window());
  editor_ = makeEditor_(*boxes_);
  setCaptions();
  grid_.emplace(item(IDC_SAFE_GRID), nullptr, CellText::Ansi);
  RECT area{};
  GetClientRect(item(IDC_SAFE_GRID), &area);
  grid_->setColumns({editor_->captions().header}, {area.right - area.left - GetSystemMetrics(SM_CXVSCROLL)});
  showRows();
}

void SafeAddressWindow::setCaptions() {
  const auto captions = editor_->captions();
  SetWindowTextW(window(), widen(captions.title).c_str());
  const std::pair<int, const std::string&> texts[] = {
      {IDC_SAFE_LABEL, captions.label},   {IDC_SAFE_ADD, captions.add},       {IDC_SAFE_MODIFY, captions.modify},
      {IDC_SAFE_DELETE, captions.remove}, {IDC_SAFE_IMPORT, captions.import}, {IDC_SAFE_EXIT, captions.exit}};
  for (const auto& [id, caption] : texts) setItemText(id, caption);
}

void SafeAddressWindow::showRows() {
  std::vector<ListGrid::Row> rows;
  for (const auto& address : editor_->rows()) rows.push_back({address});
  drawing_ = true;
  grid_->setRows(rows);
  if (editor_->selectedRow() > 0) grid_->select(editor_->selectedRow() - 1);  // the row Modify acts on
  drawing_ = false;
}

void SafeAddressWindow::onCommand(int id, int code) {
  if (id == IDC_SAFE_EMAIL && code == EN_CHANGE) return showDefaultButton();
  if (code != BN_CLICKED) return;
  editor_->setText(itemAnsiText(IDC_SAFE_EMAIL));
  switch (id) {
    case IDOK:  // Enter, with no button to press: Add, when an address is typed
      if (!editor_->enterAddsTyped()) return;
      editor_->addTyped();
      break;
    case IDC_SAFE_ADD: editor_->addTyped(); break;
    case IDC_SAFE_MODIFY: editor_->modifySelected(); break;
    case IDC_SAFE_DELETE: editor_->deleteTyped(); break;
    case IDC_SAFE_IMPORT:
      if (const auto path = askForCsvFile()) editor_->importCsv(*path);
      break;
    case IDC_SAFE_EXIT: onClose(); return;
    default: return;
  }
  showRows();
}

// Enter presses Add once an address is typed; the button shows it, as a default one does.
void SafeAddressWindow::showDefaultButton() {
  editor_->setText(itemAnsiText(IDC_SAFE_EMAIL));
  SendMessageW(window(), DM_SETDEFID, editor_->enterAddsTyped() ? IDC_SAFE_ADD : IDOK, 0);
}

// A row chosen by the keyboard (a new selection), or clicked with the mouse,
// also when it is highlighted already.
void SafeAddressWindow::onNotify(const NMHDR& header) {
  if (header.idFrom != IDC_SAFE_GRID || drawing_) return;
  const int row = grid_->rowChosenBy(header);
  if (row < 0) return;
  editor_->select(row + 1);
  setItemAnsiText(IDC_SAFE_EMAIL, editor_->text());
}

std::optional<std::string> SafeAddressWindow::askForCsvFile() {
  wchar_t file[MAX_PATH * 4] = {};
  const std::wstring start = widen(programFolder_);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window();
  dialog.lpstrFilter = L"*.csv\0*.csv\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = static_cast<DWORD>(std::size(file));
  dialog.lpstrInitialDir = start.c_str();
  dialog.lpstrDefExt = L"csv";
  dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog) || file[0] == L'\0') return std::nullopt;
  return narrow(file);
}

// Closing: the list is written and reloaded, then the window goes. When the file
// cannot be written the editor says so and the window stays open with its rows, so the
// user's changes are not lost with the message.
void SafeAddressWindow::onClose() {
  if (editor_->close()) destroy();
}

void SafeAddressWindow::onDestroy() {
  grid_.reset();
  editor_.reset();
  boxes_.reset();
}

}  // namespace vorna::win32
