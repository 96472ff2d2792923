#include "accounts/account_window.h"

#include "text/ascii.h"
#include "settings/own_listeners.h"

namespace vorna::accounts {

using language::Text;

namespace {

// A typed field without the blanks and tabs around it.
std::string trimmed(const std::string& typed) {
  const auto first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
}

}  // namespace

AccountWindowPresenter::AccountWindowPresenter(AccountWindowContext context) : c_(std::move(context)) {
  view_.autoConfigEnabled = c_.settings.Detected != "1";
  fillRows();
  enableFromRows();
}

// Hand entry only while the list holds no account of the mail client, restore only
// while it holds one.
void AccountWindowPresenter::enableFromRows() {
  const bool detected = !view_.rows.empty() && detectedAccounts_ != 0;
  view_.restoreEnabled = detected;
  view_.handEntryEnabled = !detected;
  enableFromSelection();
}

// Modify and Delete act on the chosen row, so they are offered only while there is one;
// only hand entry deletes.
void AccountWindowPresenter::enableFromSelection() {
  const bool chosen = view_.selectedRow != 0;
  view_.modifyEnabled = chosen;
  view_.deleteEnabled = chosen && view_.handEntryEnabled && !selectedIsDetected();
  view_.securityEnabled = view_.handEntryEnabled || chosen;
}

bool AccountWindowPresenter::selectedIsDetected() const {
  if (view_.selectedRow < 1 || view_.selectedRow > static_cast<int>(view_.rows.size())) return false;
  return view_.rows[static_cast<std::size_t>(view_.selectedRow - 1)].regKey != settings::kHandEnteredRegKey;
}

bool AccountWindowPresenter::enterAddsTyped() const {
  if (!view_.handEntryEnabled) return false;
  for (const auto& box : view_.boxes) {
    if (trimmed(box).empty()) return false;
  }
  return true;
}

std::optional<std::string> autoConfigRefusalText(AutoConfigResult result, profile::ProfileStore& store,
                                                 const settings::ProgramFolder& folder, const language::Texts& texts) {
  if (result == AutoConfigResult::OtherMailClient) {
    settings::AccountTable saved;
    settings::loadAccounts(saved, store, folder);
    return texts(Text::OtherMailClient) + "\r\n" + saved.MailClientKey + "\r\n" + texts(Text::AutoConfigNotRun);
  }
  if (result == AutoConfigResult::NotSaved) {
    return texts(Text::SettingsNotWritten) + "\r\n" + texts(Text::AutoConfigNotRun);
  }
  return std::nullopt;
}

std::optional<std::string> portText(std::string_view typed) {
  const auto digits = text::trimBlanks(typed);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto port = text::leadingNumber(digits);
  if (port < 1 || port > 65535) return std::nullopt;
  return std::to_string(port);
}

std::string securityCaption(const language::Texts& texts, settings::Security security) {
  for (std::size_t i = 0; i < kSecurityChoices.size(); ++i) {
    if (kSecurityChoices[i] == security) return texts(kSecurityChoiceTexts[i]);
  }
  return "?";
}

std::string AccountWindowPresenter::securityLabel(settings::Security security) const {
  return securityCaption(c_.texts, security);
}

AccountWindowCaptions AccountWindowPresenter::captions() const {
  AccountWindowCaptions captions{c_.texts(Text::AccountWindowTitle), c_.texts(Text::AutoConfig),
                                 c_.texts(Text::Restore),            c_.texts(Text::Exit),
                                 c_.texts(Text::Add),                c_.texts(Text::Modify),
                                 c_.texts(Text::Delete),             c_.texts(Text::Security),
                                 {}};
  for (std::size_t i = 0; i < kSecurityChoices.size(); ++i) captions.securityChoices[i] = securityLabel(kSecurityChoices[i]);
  return captions;
}

std::vector<std::string> AccountWindowPresenter::columnTitles() const {
  std::vector<std::string> titles;
  std::string layout = c_.texts(Text::AccountColumns);
  for (auto bar = layout.find('|'); bar != std::string::npos; bar = layout.find('|')) {
    titles.push_back(layout.substr(0, bar));
    layout.erase(0, bar + 1);
  }
  titles.resize(5);
  titles.push_back(captions().security);
  return titles;
}

void AccountWindowPresenter::fillRows() {
  view_.rows.clear();
  detectedAccounts_ = 0;
  for (int n = 1; n <= c_.table.NumAccount; ++n) {
    const auto& a = c_.table[n];
    view_.rows.push_back({a.EmailA, a.Server, a.PortNr, std::to_string(settings::localPortOf(n)), a.RegKey, a.security});
    if (a.RegKey != settings::kHandEnteredRegKey) ++detectedAccounts_;
  }
}

// A click fills the boxes even when the row is already the selected one (the boxes may
// hold other text by then). A row of the mail client's is chosen for its security: its
// boxes show it, but stay closed to typing.
void AccountWindowPresenter::select(int row) {
  if (row < 1 || row > static_cast<int>(view_.rows.size())) return;
  const auto& chosen = view_.rows[static_cast<std::size_t>(row - 1)];
  view_.boxes = {chosen.email, chosen.server, chosen.port};
  view_.security = chosen.security;
  view_.selectedRow = row;
  enableFromSelection();
}

void AccountWindowPresenter::show(Text id, BoxIcon icon) { showText(c_.texts(id), icon); }

void AccountWindowPresenter::showText(const std::string& text, BoxIcon icon) {
  c_.dialogs.show({text, std::string(settings::kProductName), Buttons::Ok, icon});
}

bool AccountWindowPresenter::entryAccepted(int editedRow) {
  for (auto& box : view_.boxes) box = trimmed(box);
  for (const auto& box : view_.boxes) {
    if (box.empty()) return show(Text::AllFieldsRequired, BoxIcon::Exclamation), false;
  }
  const auto port = portText(view_.boxes[2]);
  if (!port) return show(Text::PortOutOfRange, BoxIcon::Exclamation), false;
  view_.boxes[2] = *port;
  // localhost:7501 and the like would make the filter connect to itself without end.
  if (settings::pointsAtFilter(view_.boxes[1], view_.boxes[2])) {
    return show(Text::ServerIsFilter, BoxIcon::Exclamation), false;
  }
  for (std::size_t i = 0; i < view_.rows.size(); ++i) {
    const auto& row = view_.rows[i];
    if (row.email != view_.boxes[0] || row.server != view_.boxes[1] || row.port != view_.boxes[2]) continue;
    // A change of security alone is a change of the edited row, not a repeat of it.
    if (static_cast<int>(i) + 1 == editedRow && row.security != view_.security) continue;
    return show(Text::AlreadyInserted, BoxIcon::Exclamation), false;
  }
  return true;
}

settings::Account AccountWindowPresenter::handEntered() const {
  return {settings::kHandEnteredRegKey, view_.boxes[0], view_.boxes[1], view_.boxes[2], "", view_.security};
}

// The table goes to the file in one write; on failure the user is told, and the table
// and the grid go back to what the file holds.
bool AccountWindowPresenter::saveAndReload() {
  const bool saved = settings::saveAccountsSection(c_.table, c_.store, c_.folder);
  if (!saved) show(Text::SettingsNotWritten, BoxIcon::Exclamation);
  reloadFromFile();
  return saved;
}

void AccountWindowPresenter::reloadFromFile() {
  settings::loadAccounts(c_.table, c_.store, c_.folder);
  fillRows();
  if (view_.selectedRow > static_cast<int>(view_.rows.size())) view_.selectedRow = 0;
  enableFromSelection();
  c_.tableChanged();
}

Outcome AccountWindowPresenter::addTyped() {
  if (!entryAccepted(0)) return Outcome::Refused;
  if (c_.table.NumAccount >= settings::kMaxAccounts) {
    show(Text::AccountTableFull, BoxIcon::Exclamation);
    return Outcome::Refused;
  }
  c_.table[++c_.table.NumAccount] = handEntered();
  view_.selectedRow = 0;  // the new row is not the one last clicked: nothing stays highlighted
  return saveAndReload() ? Outcome::Done : Outcome::Refused;
}

Outcome AccountWindowPresenter::modifySelected() {
  if (view_.selectedRow == 0) return Outcome::Refused;  // nothing chosen: nothing changes
  if (!view_.handEntryEnabled || selectedIsDetected()) {
    // The mail client's accounts keep the server they were found with: the security is
    // the filter's own way to that server.
    auto& account = c_.table[view_.selectedRow];
    if (account.security == view_.security) return show(Text::AlreadyInserted, BoxIcon::Exclamation), Outcome::Refused;
    account.security = view_.security;
  } else {
    if (!entryAccepted(view_.selectedRow)) return Outcome::Refused;
    c_.table[view_.selectedRow] = handEntered();
  }
  return saveAndReload() ? Outcome::Done : Outcome::Refused;
}

// Only the last row can go, so the others keep their numbers and local ports.
Outcome AccountWindowPresenter::deleteLast() {
  if (view_.selectedRow == 0 || view_.selectedRow != static_cast<int>(view_.rows.size())) {
    show(Text::OnlyLastDeleted, BoxIcon::Information);
    return Outcome::Refused;
  }
  c_.table[c_.table.NumAccount--] = {};
  view_.selectedRow = 0;
  return saveAndReload() ? Outcome::Done : Outcome::Refused;
}

// Runs once per opening: afterwards the button is disabled, as it is at the next opening.
void AccountWindowPresenter::configureAutomatically() {
  auto result = AutoConfigResult::NoMailClient;
  int redirected = 0;
  if (c_.mail != nullptr) {
    result = configureMailClient(*c_.mail, c_.table, c_.store, c_.folder, &redirected);
  } else {
    show(Text::CannotConfigureAutomatically, BoxIcon::Information);  // no registry: no mail client to configure
  }
  const auto refused = autoConfigRefusalText(result, c_.store, c_.folder, c_.texts);
  if (refused) showText(*refused, BoxIcon::Exclamation);
  if (!refused && !settings::setDetected(c_.settings, "1", c_.store, c_.folder)) {
    show(Text::SettingsNotWritten, BoxIcon::Exclamation);
  }
  view_.selectedRow = 0;
  reloadFromFile();
  view_.autoConfigEnabled = c_.settings.Detected != "1";
  enableFromRows();
  if (result == AutoConfigResult::Done) {
    c_.viewChanged();
    showText(language::withValues(c_.texts(Text::AccountsNowFiltered), {std::to_string(redirected)}),
             BoxIcon::Information);
  }
}

// The file forgets the real servers only once every account of the mail client has
// them back; otherwise it keeps them, the user is told what failed, and Restore stays.
void AccountWindowPresenter::restore() {
  if (c_.dialogs.show({c_.texts(Text::RestoreQuestion), std::string(settings::kProductName), Buttons::YesNo,
                       BoxIcon::Question}) != Answer::Yes) {
    return;
  }
  if (c_.mail != nullptr) {
    const auto outcome = c_.mail->Ripristina_Account(c_.table, c_.store, c_.folder);
    if (outcome.result != RestoreOutcome::Result::Done) {
      std::string text;
      if (outcome.result == RestoreOutcome::Result::OtherMailClient) {
        text = c_.texts(Text::OtherMailClient) + "\r\n" + outcome.otherMailClientKey + "\r\n";
      } else if (outcome.result == RestoreOutcome::Result::NotWritten) {
        text = c_.texts(Text::NotTakenByMailClient) + "\r\n";
        for (const auto& account : outcome.notWritten) text += account + "\r\n";
      }
      showText(text + c_.texts(Text::NotRestored), BoxIcon::Exclamation);
      reloadFromFile();
      enableFromRows();
      return;
    }
  }
  keepHandEnteredAccounts();
}

void AccountWindowPresenter::keepHandEnteredAccounts() {
  settings::AccountTable kept;
  std::string renumbered;
  for (int n = 1; n <= c_.table.NumAccount; ++n) {
    const auto& account = c_.table[n];
    if (settings::isDetected(account)) continue;
    kept[++kept.NumAccount] = account;
    if (kept.NumAccount == n) continue;
    renumbered += "\r\n" + account.EmailA + ": " + std::to_string(settings::localPortOf(n)) + " -> " +
                  std::to_string(settings::localPortOf(kept.NumAccount));
  }
  if (!settings::resetAccountsSection(c_.store, c_.folder, kept)) {
    showText(c_.texts(Text::SettingsNotWritten) + "\r\n" + c_.texts(Text::NotRestored), BoxIcon::Exclamation);
    reloadFromFile();
    enableFromRows();
    return;
  }
  c_.settings.Detected = "0";
  // The filter serves what the file now holds, so the ports of the mail client's
  // accounts close at once; the window shows it before the boxes say so.
  view_.selectedRow = 0;
  reloadFromFile();
  view_.autoConfigEnabled = true;
  enableFromRows();
  c_.viewChanged();
  for (const auto id : {Text::AccountsRestored, Text::RestartMailClient, Text::FilterInactive}) {
    show(id, BoxIcon::Information);
  }
  if (!renumbered.empty()) showText(c_.texts(Text::HandEnteredRenumbered) + renumbered, BoxIcon::Exclamation);
}

}  // namespace vorna::accounts
