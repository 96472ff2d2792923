/*
 * Drives the blocklists dialog as a thin view over the editor. onInit builds the message-box
 * dialogs, the editor and the grid, draws them and starts a repeating health timer. Buttons and
 * grid clicks go to the editor, and showRows then redraws everything from the editor's rows.
 * Health answers come back through askHealth's callback and are dropped once the window has
 * closed, because onDestroy bumps the shared generation counter before freeing the editor.
 */
#include "win32/zone_list_window.h"

#include "win32/resource_ids.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr UINT_PTR kHealthTimer = 1;
constexpr UINT kHealthEveryMs = 3000;

}  // namespace

ZoneListWindow::~ZoneListWindow() { destroy(); }

void ZoneListWindow::open(HWND owner) {
  createFrom(IDD_ZONE_LISTS, owner, Taskbar::OwnButton);
  ShowWindow(window(), SW_SHOWNORMAL);
  SetForegroundWindow(window());
}

// Opening: captions, the grid's header, the zones (health "not asked yet" until the
// engine's answer comes).
void ZoneListWindow::onInit() {
  takeOwnerIcon();
  // Built before the editor because the factory is handed these dialogs; onDestroy frees them in
  // the reverse order.
  boxes_ = std::make_unique<MessageBoxDialogs>(window());
  editor_ = makeEditor_(*boxes_);
  setCaptions();
  grid_.emplace(item(IDC_ZONES_GRID), nullptr, CellText::Utf8);
  // Three widths, one each for the zone, health and last-answer columns that showRows fills in
  // that order.
  grid_->setColumns(editor_->captions().columns, {170, 310, 70});
  SendMessageW(item(IDC_ZONES_NAME), EM_LIMITTEXT, 253, 0);
  showRows();
  askHealth();
  SetTimer(window(), kHealthTimer, kHealthEveryMs, nullptr);
}

void ZoneListWindow::setCaptions() {
  const auto captions = editor_->captions();
  SetWindowTextW(window(), widen(captions.title).c_str());
  const std::pair<int, const std::string&> texts[] = {
      {IDC_ZONES_LABEL, captions.label},     {IDC_ZONES_ADD, captions.add},   {IDC_ZONES_REMOVE, captions.remove},
      {IDC_ZONES_UP, captions.up},           {IDC_ZONES_DOWN, captions.down},
      {IDC_ZONES_DEFAULTS, captions.restoreDefaults}, {IDC_ZONES_EXIT, captions.exit}};
  for (const auto& [id, caption] : texts) setItemText(id, caption);
}

void ZoneListWindow::showRows() {
  std::vector<ListGrid::Row> rows;
  for (const auto& row : editor_->rows()) rows.push_back({row.zone, row.health, row.lastAnswer});
  // While this is set, onNotify ignores the selection notices the grid raises during the refill,
  // so the editor's selection is not rewritten by its own redraw.
  drawing_ = true;
  grid_->setRows(rows);
  if (const auto selected = editor_->selected()) grid_->select(static_cast<int>(*selected));
  drawing_ = false;
  enableButtons();
  // Runs after enableButtons because a redraw can disable the button that held the focus.
  moveFocusOffDisabled();
}

void ZoneListWindow::enableButtons() {
  enableItem(IDC_ZONES_REMOVE, editor_->canRemove());
  enableItem(IDC_ZONES_UP, editor_->canMoveUp());
  enableItem(IDC_ZONES_DOWN, editor_->canMoveDown());
}

void ZoneListWindow::askHealth() {
  // The weak pointer and generation value are captured when the question is asked. The answer is
  // applied only if the counter still exists and still holds that value and the window is open.
  // For example, asked at generation 0, the window then closes (1) and reopens: the late answer
  // finds 1, not 0, and is dropped.
  requestHealth_([this, alive = std::weak_ptr<int>(generation_), generation = *generation_](
                     const analysis::BlocklistHealth& health) {
    const auto current = alive.lock();
    if (!current || *current != generation || !isOpen()) return;
    editor_->showHealth(health);
    showRows();
  });
}

void ZoneListWindow::onCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  blocklists::Outcome outcome = blocklists::Outcome::Nothing;
  switch (id) {
    case IDC_ZONES_ADD:
      outcome = editor_->add(itemText(IDC_ZONES_NAME));
      // The name box is cleared only on success, so a refused name stays there to be corrected.
      if (outcome == blocklists::Outcome::Done) setItemText(IDC_ZONES_NAME, "");
      break;
    case IDC_ZONES_REMOVE: outcome = editor_->removeSelected(); break;
    case IDC_ZONES_UP: outcome = editor_->moveUp(); break;
    case IDC_ZONES_DOWN: outcome = editor_->moveDown(); break;
    case IDC_ZONES_DEFAULTS: outcome = editor_->restoreDefaults(); break;
    // Returns at once, without redrawing rows or asking for health.
    case IDC_ZONES_EXIT: onClose(); return;
    default: return;
  }
  showRows();
  // showRows runs for every outcome, but only a change that was done alters the zones, so only
  // then is the health asked again.
  if (outcome == blocklists::Outcome::Done) askHealth();
}

// A row chosen by the keyboard (a new selection), or clicked with the mouse.
void ZoneListWindow::onNotify(const NMHDR& header) {
  if (header.idFrom != IDC_ZONES_GRID || drawing_) return;
  const int row = grid_->rowChosenBy(header);
  // A negative row means the notification chose no row.
  if (row < 0) return;
  editor_->select(static_cast<std::size_t>(row));
  enableButtons();
}

void ZoneListWindow::onTimer(UINT_PTR timer) {
  if (timer == kHealthTimer) askHealth();
}

void ZoneListWindow::onDestroy() {
  KillTimer(window(), kHealthTimer);
  // Makes every health answer still on its way find a different generation and be ignored.
  ++*generation_;
  // Released in the reverse order of onInit: grid, editor, then the dialogs the editor was made
  // with.
  grid_.reset();
  editor_.reset();
  boxes_.reset();
}

}  // namespace vorna::win32
