/*
 * Runs the recent-messages dialog. Each user event (typing in the find box, a column click, the
 * mark buttons) goes to the presenter, and the grid is then refilled from the presenter's rows
 * with the earlier selection restored by entry id. The presenter, its message boxes and the grid
 * exist only between onInit and onDestroy. A folder-learning run can outlive the window; it posts
 * two private messages to the window it was last given, and onInit hands it to the new window. The
 * window's normal size is saved on close and restored when it is created.
 */
#include "win32/recent_messages_window.h"

#include <ole2.h>
#include <shlobj.h>

#include "settings/ini_access.h"
#include "win32/resource_ids.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr const char* kSizeSection = "RecentMessages";
constexpr int kLeastWidth = 320, kLeastHeight = 220;
// The private message numbers the learning run posts for progress and for its end; onOwnMessage
// matches on them.
constexpr FolderLearningRun::Messages kLearningMessages{WM_APP + 60, WM_APP + 61};

// The column widths the grid starts from, in pixels; it widens them to their cells.
const std::vector<int> kStartWidths = {36, 112, 52, 150, 190, 48, 96, 44, 56};

// Accepts only one to five decimal digits, so std::stoi can neither throw nor overflow: "1024"
// gives 1024, while "", "-5" or "123456" give nothing.
std::optional<int> numberIn(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(text);
}

}  // namespace

void RecentMessagesWindow::open(HWND owner) {
  if (!isOpen()) {
    createFrom(IDD_RECENT_MESSAGES, owner, Taskbar::OwnButton);
    // The saved size is applied only when the window is created, not when an open one is brought
    // forward.
    restoreSize();
  }
  ShowWindow(window(), SW_SHOWNORMAL);
  SetForegroundWindow(window());
}

void RecentMessagesWindow::recorded() {
  if (!isOpen()) return;
  // Ids are kept rather than row indexes, because a new row can shift the indexes of the others.
  const auto selected = selectedIds();
  presenter_->reload();
  showRows(selected);
}

void RecentMessagesWindow::onInit() {
  takeOwnerIcon();
  boxes_ = std::make_unique<MessageBoxDialogs>(window());
  // The boxes are made first because the factory is given them; onDestroy drops the presenter
  // before them.
  presenter_ = makePresenter_(*boxes_);
  setCaptions();
  grid_.emplace(item(IDC_RECENT_GRID), nullptr, CellText::Utf8);
  grid_->setColumns(presenter_->columns(), kStartWidths);
  showRows({});
  setItemText(IDC_RECENT_STATUS, presenter_->status());
  if (!learning_) return;
  learning_->postTo(window());  // a run started before the window last closed
  // A run that has already ended is finished at once. Otherwise the button stays disabled and the
  // latest progress is shown until the ended message arrives.
  if (learning_->ended()) return showLearningEnd();
  enableItem(IDC_RECENT_LEARN_FOLDER, false);
  setItemText(IDC_RECENT_OUTCOME, learning_->progress());
}

void RecentMessagesWindow::setCaptions() {
  const auto texts = [this](language::Text id) { return presenter_->text(id); };
  SetWindowTextW(window(), widen(texts(language::Text::RecentMessagesTitle)).c_str());
  setItemText(IDC_RECENT_FIND_LABEL, texts(language::Text::FindLabel));
  setItemText(IDC_RECENT_SPAM, texts(language::Text::MarkSpam));
  setItemText(IDC_RECENT_NOT_SPAM, texts(language::Text::MarkNotSpam));
  setItemText(IDC_RECENT_LEARN_FOLDER, texts(language::Text::LearnFromFolder));
}

// The rows again, with the messages selected before the presenter changed still selected.
void RecentMessagesWindow::showRows(const std::vector<history::EntryId>& selected) {
  std::vector<ListGrid::Row> rows;
  for (const auto& row : presenter_->rows()) rows.push_back(row.cells);
  // While this is set, onNotify ignores the notifications the grid raises as it is refilled and
  // reselected.
  drawing_ = true;
  grid_->setRows(rows);
  const auto& shown = presenter_->rows();
  // Grid row i is presenter row i, so each shown id maps straight onto a list-view index.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (std::find(selected.begin(), selected.end(), shown[i].id) == selected.end()) continue;
    ListView_SetItemState(grid_->view(), static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
  }
  drawing_ = false;
}

std::vector<history::EntryId> RecentMessagesWindow::selectedIds() const {
  std::vector<history::EntryId> ids;
  if (!grid_) return ids;
  const auto& rows = presenter_->rows();
  // Walks the selected items starting after -1; an index beyond the presenter's rows is skipped.
  for (int i = ListView_GetNextItem(grid_->view(), -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(grid_->view(), i, LVNI_SELECTED)) {
    if (static_cast<std::size_t>(i) < rows.size()) ids.push_back(rows[static_cast<std::size_t>(i)].id);
  }
  return ids;
}

void RecentMessagesWindow::onCommand(int id, int code) {
  if (id == IDC_RECENT_FIND && code == EN_CHANGE) {
    const auto selected = selectedIds();
    presenter_->find(itemText(IDC_RECENT_FIND));
    return showRows(selected);
  }
  if (code != BN_CLICKED) return;  // Enter (IDOK) opens nothing
  switch (id) {
    case IDC_RECENT_SPAM: return mark(classifier::Kind::Spam);
    case IDC_RECENT_NOT_SPAM: return mark(classifier::Kind::Good);
    case IDC_RECENT_LEARN_FOLDER: return learnFromFolder();
    default: return;
  }
}

// A click on a column's title sorts by it. Keys in the list (Del among them) change nothing.
void RecentMessagesWindow::onNotify(const NMHDR& header) {
  // Column clicks during a refill are ignored.
  if (header.idFrom != IDC_RECENT_GRID || drawing_ || header.code != LVN_COLUMNCLICK) return;
  const auto column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
  // The column index is checked against history::kColumns before it is cast to a Column.
  if (column < 0 || column >= static_cast<int>(history::kColumns)) return;
  const auto selected = selectedIds();
  presenter_->sortBy(static_cast<history::Column>(column));
  showRows(selected);
}

void RecentMessagesWindow::mark(classifier::Kind kind) {
  const auto ids = selectedIds();
  if (ids.empty()) return;
  const auto outcome = presenter_->mark(ids, kind);
  std::string line;
  // Joins the outcome's lines with two spaces into one line, so {"a", "b"} becomes "a  b".
  for (const auto& part : outcome.lines) line += (line.empty() ? "" : "  ") + part;
  setItemText(IDC_RECENT_OUTCOME, line);
  setItemText(IDC_RECENT_STATUS, presenter_->status());
  // The marked rows are selected again by id after the presenter's change.
  showRows(ids);
}

void RecentMessagesWindow::learnFromFolder() {
  const auto chosen = askForFolder();
  if (!chosen) return;
  const BoxMessage question{language::withValues(presenter_->text(language::Text::FolderKindQuestion), {*chosen}),
                            std::string(settings::kProductName), Buttons::YesNo, BoxIcon::Question};
  // Yes means the folder holds spam; No, or any other answer, means good mail.
  const auto kind = boxes_->show(question) == Answer::Yes ? classifier::Kind::Spam : classifier::Kind::Good;
  if (learning_ && !learning_->ended()) return;  // the button is disabled meanwhile
  // The ended run is destroyed before the new one is built, not by the assignment afterwards.
  learning_.reset();
  const auto start = language::withValues(presenter_->text(language::Text::LearningFromFolder), {*chosen});
  learning_ = std::make_unique<FolderLearningRun>(
      [learn = learnFolder_, folder = *chosen, kind](const auto& line) { return learn(folder, kind, line); }, start,
      window(), kLearningMessages);
  enableItem(IDC_RECENT_LEARN_FOLDER, false);
  moveFocusOffDisabled();
  setItemText(IDC_RECENT_OUTCOME, start);
}

// The run's summary, and what the store holds now; the button is offered again.
void RecentMessagesWindow::showLearningEnd() {
  setItemText(IDC_RECENT_OUTCOME, learning_->summary());
  // Clearing the run lets a new one start, and makes a later ended message find nothing to show.
  learning_.reset();
  // The store is read again so the status line reflects what the run taught.
  presenter_->reloadStore();
  setItemText(IDC_RECENT_STATUS, presenter_->status());
  enableItem(IDC_RECENT_LEARN_FOLDER, true);
}

bool RecentMessagesWindow::onOwnMessage(UINT message) {
  if (message == kLearningMessages.progress) {
    if (learning_) setItemText(IDC_RECENT_OUTCOME, learning_->progress());
    return true;
  }
  if (message == kLearningMessages.ended) {
    // Both messages count as handled even when no run exists. The summary is shown only when the
    // run itself reports ended().
    if (learning_ && learning_->ended()) showLearningEnd();
    return true;
  }
  return false;
}

std::optional<std::string> RecentMessagesWindow::askForFolder() {
  const auto title = widen(presenter_->text(language::Text::ChooseLearningFolder));
  BROWSEINFOW browse{};
  browse.hwndOwner = window();
  browse.lpszTitle = title.c_str();
  // The resizable dialog with a box where a path can be typed or pasted too; it needs COM
  // on this thread while it is shown.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_USENEWUI;
  // OLE is uninitialized only if this call initialized it; the dialog is shown even when that
  // failed.
  const bool com = SUCCEEDED(OleInitialize(nullptr));
  const auto chosen = SHBrowseForFolderW(&browse);
  if (com) OleUninitialize();
  if (chosen == nullptr) return std::nullopt;
  wchar_t path[MAX_PATH * 4] = {};
  const bool found = SHGetPathFromIDListW(chosen, path) != FALSE;
  // The item list is freed whether or not a path came out of it.
  CoTaskMemFree(chosen);
  // A path that could not be obtained, or an empty one, counts as no choice.
  if (!found || path[0] == L'\0') return std::nullopt;
  return narrow(path);
}

// The list takes what the find box, the buttons and the two lines leave.
bool RecentMessagesWindow::onSize(int width, int height) {
  if (!grid_) return false;
  RECT units{7, 14, 5, 9};  // margin, button height, gap, line height: dialog units in pixels
  MapDialogRect(window(), &units);
  const int margin = units.left, button = units.top, gap = units.right, line = units.bottom;
  RECT find{};
  GetWindowRect(item(IDC_RECENT_FIND), &find);
  // Screen coordinates become client ones; the bottom of the find box sets where the grid starts.
  MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&find), 2);
  const int status = height - margin - line;
  const int outcome = status - gap / 2 - line;
  const int buttons = outcome - gap - button;
  const int gridTop = find.bottom + gap;
  const int inner = std::max(width - 2 * margin, 0);
  // The grid fills from a gap below the find box to a gap above the buttons; sizes are clamped at
  // zero so a tiny window gets no negative extent.
  MoveWindow(item(IDC_RECENT_GRID), margin, gridTop, inner, std::max(buttons - gap - gridTop, 0), TRUE);
  RECT learn{};
  GetWindowRect(item(IDC_RECENT_LEARN_FOLDER), &learn);
  const int learnWidth = learn.right - learn.left;
  // The learn button keeps its width and stays right-aligned.
  MoveWindow(item(IDC_RECENT_LEARN_FOLDER), width - margin - learnWidth, buttons, learnWidth, button, TRUE);
  for (const int id : {IDC_RECENT_SPAM, IDC_RECENT_NOT_SPAM}) {
    RECT place{};
    GetWindowRect(item(id), &place);
    MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&place), 2);
    // The mark buttons keep their horizontal place and width; only their top follows the layout.
    MoveWindow(item(id), place.left, buttons, place.right - place.left, button, TRUE);
  }
  MoveWindow(item(IDC_RECENT_OUTCOME), margin, outcome, inner, line, TRUE);
  MoveWindow(item(IDC_RECENT_STATUS), margin, status, inner, line, TRUE);
  return true;
}

void RecentMessagesWindow::restoreSize() {
  const auto path = folder_.file(settings::kSettingsFile);
  const auto width = numberIn(settings::readSetting(store_, kSizeSection, "Width", path));
  const auto height = numberIn(settings::readSetting(store_, kSizeSection, "Height", path));
  if (!width || !height) return;
  // A saved size below the least is raised to it, so 200 by 500 becomes 320 by 500. A missing or
  // non-numeric value keeps the dialog's own size.
  const int w = std::max(*width, kLeastWidth), h = std::max(*height, kLeastHeight);
  SetWindowPos(window(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The size it has when neither minimized nor maximized.
void RecentMessagesWindow::saveSize() {
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!GetWindowPlacement(window(), &place)) return;
  const auto& r = place.rcNormalPosition;
  settings::writeSetting(store_, folder_, kSizeSection, "Width", std::to_string(r.right - r.left), settings::kSettingsFile);
  settings::writeSetting(store_, folder_, kSizeSection, "Height", std::to_string(r.bottom - r.top),
                         settings::kSettingsFile);
}

void RecentMessagesWindow::onClose() {
  // The size is saved before destroy(), while the window still exists.
  saveSize();
  destroy();
}

void RecentMessagesWindow::onDestroy() {
  // The run outlives the window, so it is given no window before this one goes. The boxes are
  // dropped last because the presenter was given them.
  if (learning_) learning_->postTo(nullptr);
  grid_.reset();
  presenter_.reset();
  boxes_.reset();
}

}  // namespace vorna::win32
