#include "win32/account_window.h"

#include "win32/resource_ids.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr int kBoxes[] = {IDC_ACC_EMAIL, IDC_ACC_SERVER, IDC_ACC_PORT};
constexpr int kLabels[] = {IDC_ACC_LABEL0, IDC_ACC_LABEL1, IDC_ACC_LABEL2};
constexpr int kHandEntry[] = {IDC_ACC_EMAIL, IDC_ACC_SERVER, IDC_ACC_PORT, IDC_ACC_ADD};
using accounts::kSecurityChoices;
constexpr int kChoiceCount = static_cast<int>(kSecurityChoices.size());

// The item of a security; none for a value the filter does not know.
int securityIndex(settings::Security security) {
  for (int i = 0; i < kChoiceCount; ++i) {
    if (kSecurityChoices[static_cast<std::size_t>(i)] == security) return i;
  }
  return -1;
}

}  // namespace

void AccountWindow::open(HWND owner) {
  createFrom(IDD_ACCOUNTS, owner, Taskbar::OwnButton);
  ShowWindow(window(), SW_SHOWNORMAL);
  SetForegroundWindow(window());
}

// Opening: captions, the grid's layout (the fifth column hidden), the rows, and which
// controls the accounts found so far allow.
void AccountWindow::onInit() {
  takeOwnerIcon();
  boxes_ = std::make_unique<MessageBoxDialogs>(window());
  presenter_ = makePresenter_(*boxes_);
  // A box that follows a change is read over the window as the change left it.
  presenter_->setViewChanged([this] {
    showView();
    UpdateWindow(window());
  });
  setCaptions();
  grid_.emplace(item(IDC_ACC_GRID), nullptr, CellText::Ansi);
  grid_->setColumns(presenter_->columnTitles(), {150, 120, 60, 60, 0, 60});
  showView();
}

void AccountWindow::setCaptions() {
  const auto captions = presenter_->captions();
  SetWindowTextW(window(), widen(captions.title).c_str());
  const std::pair<int, const std::string&> buttons[] = {
      {IDC_ACC_AUTO_CONFIG, captions.autoConfig}, {IDC_ACC_RESTORE, captions.restore}, {IDC_ACC_EXIT, captions.exit},
      {IDC_ACC_ADD, captions.add},                {IDC_ACC_MODIFY, captions.modify},   {IDC_ACC_DELETE, captions.remove}};
  for (const auto& [id, caption] : buttons) setItemText(id, caption);
  const auto titles = presenter_->columnTitles();
  for (int i = 0; i < 3; ++i) setItemText(kLabels[i], titles[static_cast<std::size_t>(i)]);
  setItemText(IDC_ACC_LABEL3, captions.security);
  for (const auto& choice : captions.securityChoices) {
    SendMessageW(item(IDC_ACC_SECURITY), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(choice).c_str()));
  }
}

void AccountWindow::takeBoxes() {
  for (int i = 0; i < 3; ++i) presenter_->setBox(i, itemAnsiText(kBoxes[i]));
  const auto chosen = static_cast<int>(SendMessageW(item(IDC_ACC_SECURITY), CB_GETCURSEL, 0, 0));
  if (chosen >= 0 && chosen < kChoiceCount) presenter_->setSecurity(kSecurityChoices[static_cast<std::size_t>(chosen)]);
}

void AccountWindow::showSecurity(settings::Security security) {
  SendMessageW(item(IDC_ACC_SECURITY), CB_SETCURSEL, static_cast<WPARAM>(securityIndex(security)), 0);  // -1: none shown
}

void AccountWindow::showView() {
  const auto& view = presenter_->view();
  std::vector<ListGrid::Row> rows;
  for (const auto& row : view.rows) {
    rows.push_back({row.email, row.server, row.port, row.localPort, row.regKey, presenter_->securityLabel(row.security)});
  }
  drawing_ = true;
  grid_->setRows(rows);
  if (view.selectedRow > 0) grid_->select(view.selectedRow - 1);
  drawing_ = false;
  showEntry();
}

// The boxes, the security choice and the buttons as the presenter has them.
void AccountWindow::showEntry() {
  const auto& view = presenter_->view();
  filling_ = true;
  for (int i = 0; i < 3; ++i) {
    if (itemAnsiText(kBoxes[i]) != view.boxes[static_cast<std::size_t>(i)]) {
      setItemAnsiText(kBoxes[i], view.boxes[static_cast<std::size_t>(i)]);
    }
  }
  filling_ = false;
  showSecurity(view.security);
  enableItem(IDC_ACC_AUTO_CONFIG, view.autoConfigEnabled);
  enableItem(IDC_ACC_RESTORE, view.restoreEnabled);
  for (int id : kHandEntry) enableItem(id, view.handEntryEnabled);
  enableItem(IDC_ACC_SECURITY, view.securityEnabled);
  enableItem(IDC_ACC_MODIFY, view.modifyEnabled);
  enableItem(IDC_ACC_DELETE, view.deleteEnabled);
  showDefaultButton();
  moveFocusOffDisabled();
}

// Enter presses Add once the boxes are filled; the button shows it, as a default one does.
void AccountWindow::showDefaultButton() {
  takeBoxes();
  SendMessageW(window(), DM_SETDEFID, presenter_->enterAddsTyped() ? IDC_ACC_ADD : IDOK, 0);
}

void AccountWindow::onCommand(int id, int code) {
  if (code == EN_CHANGE && !filling_) return showDefaultButton();
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDOK:  // Enter, with no button to press: Add, when the boxes are filled
      takeBoxes();
      if (!presenter_->enterAddsTyped()) return;
      presenter_->addTyped();
      break;
    case IDC_ACC_ADD:
      takeBoxes();
      presenter_->addTyped();
      break;
    case IDC_ACC_MODIFY:
      takeBoxes();
      presenter_->modifySelected();
      break;
    case IDC_ACC_DELETE: presenter_->deleteLast(); break;
    case IDC_ACC_AUTO_CONFIG: presenter_->configureAutomatically(); break;
    case IDC_ACC_RESTORE: presenter_->restore(); break;
    case IDC_ACC_EXIT: destroy(); return;
    default: return;
  }
  showView();
}

// A row chosen by the keyboard (a new selection), or clicked with the mouse,
// also when it is highlighted already: the boxes then show that row again, whatever
// was typed into them since.
void AccountWindow::onNotify(const NMHDR& header) {
  if (header.idFrom != IDC_ACC_GRID || drawing_) return;
  const int row = grid_->rowChosenBy(header);
  if (row < 0) return;
  presenter_->select(row + 1);
  const auto& view = presenter_->view();
  filling_ = true;
  for (int i = 0; i < 3; ++i) setItemAnsiText(kBoxes[i], view.boxes[static_cast<std::size_t>(i)]);
  filling_ = false;
  showEntry();
}

void AccountWindow::onDestroy() {
  grid_.reset();
  presenter_.reset();
  boxes_.reset();
}

}  // namespace vorna::win32
