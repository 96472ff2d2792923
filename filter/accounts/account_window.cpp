#include "accounts/account_window.h"

#include "language/texts.h"
#include "settings/own_listeners.h"

namespace vorna::accounts {

namespace {

bool italian(const std::string& Language) { return language::languageIndex(Language) == language::kItalian; }

}  // namespace

std::string tableFullText(const std::string& Language) {
  return italian(Language) ? "Non si possono configurare più di 50 account."
                           : "No more than 50 accounts can be configured.";
}

AccountWindowPresenter::AccountWindowPresenter(AccountWindowContext context) : c_(std::move(context)) {
  view_.autoConfigEnabled = c_.settings.Detected != "1";
  Carica_Griglia();
  if (view_.rows.empty() || detectedAccounts_ == 0) {
    view_.restoreEnabled = false;
    view_.handEntryEnabled = true;
  }
}

std::string AccountWindowPresenter::securityLabel(settings::Security security) const {
  for (std::size_t i = 0; i < kSecurityChoices.size(); ++i) {
    if (kSecurityChoices[i] == security) return c_.text(entries::kSecurityAuto + static_cast<int>(i));
  }
  return "?";
}

AccountWindowCaptions AccountWindowPresenter::captions() const {
  using namespace entries;
  AccountWindowCaptions captions{c_.text(kWindowTitle), c_.text(kAutoConfig), c_.text(kRestore), c_.text(kExit),
                                 c_.text(kAdd),         c_.text(kModify),     c_.text(kDelete),  c_.text(kSecurity),
                                 {}};
  for (std::size_t i = 0; i < kSecurityChoices.size(); ++i) captions.securityChoices[i] = securityLabel(kSecurityChoices[i]);
  return captions;
}

std::vector<std::string> AccountWindowPresenter::columnTitles() const {
  std::vector<std::string> titles;
  std::string layout = c_.text(entries::kColumns);
  for (auto bar = layout.find('|'); bar != std::string::npos; bar = layout.find('|')) {
    titles.push_back(layout.substr(0, bar));
    layout.erase(0, bar + 1);
  }
  titles.resize(5);
  titles.push_back(captions().security);
  return titles;
}

void AccountWindowPresenter::Carica_Griglia() {
  view_.rows.clear();
  detectedAccounts_ = 0;
  for (int n = 1; n <= c_.table.NumAccount; ++n) {
    const auto& a = c_.table[n];
    view_.rows.push_back({a.EmailA, a.Server, a.PortNr, std::to_string(settings::localPortOf(n)), a.RegKey, a.security});
    if (a.RegKey != settings::kHandEnteredRegKey) ++detectedAccounts_;
  }
}

// Only rows of accounts entered by hand can be chosen.
void AccountWindowPresenter::MFGA_Click(int row) {
  if (row < 1 || row > static_cast<int>(view_.rows.size())) return;
  const auto& chosen = view_.rows[static_cast<std::size_t>(row - 1)];
  if (chosen.regKey != settings::kHandEnteredRegKey) return;
  view_.boxes = {chosen.email, chosen.server, chosen.port};
  view_.security = chosen.security;
  view_.selectedRow = row;
}

void AccountWindowPresenter::show(int entry, BoxIcon icon) {
  c_.dialogs.show({c_.text(entry), std::string(settings::kProductName), Buttons::Ok, icon});
}

// A row with the same three boxes is the same account, except that a modify may change
// its own row's security alone (an account kept from before the choice existed is plain
// until its user picks another).
bool AccountWindowPresenter::entryAccepted(int modifiedRow) {
  for (const auto& box : view_.boxes) {
    if (box.empty()) return show(entries::kAllFieldsRequired, BoxIcon::Exclamation), false;
  }
  // localhost:7501 and the like would make the filter connect to itself without end.
  if (settings::pointsAtFilter(view_.boxes[1], view_.boxes[2])) {
    return show(entries::kServerIsFilter, BoxIcon::Exclamation), false;
  }
  for (std::size_t i = 0; i < view_.rows.size(); ++i) {
    const auto& row = view_.rows[i];
    if (row.email != view_.boxes[0] || row.server != view_.boxes[1] || row.port != view_.boxes[2]) continue;
    if (static_cast<int>(i) + 1 == modifiedRow && row.security != view_.security) continue;
    return show(entries::kAlreadyInserted, BoxIcon::Exclamation), false;
  }
  return true;
}

settings::Account AccountWindowPresenter::handEntered() const {
  return {settings::kHandEnteredRegKey, view_.boxes[0], view_.boxes[1], view_.boxes[2], "", view_.security};
}

void AccountWindowPresenter::saveAndReload() {
  settings::Salva_Account_INI(c_.table, c_.store, c_.folder);
  settings::Carica_Account_INI(c_.table, c_.store, c_.folder);
  Carica_Griglia();
  c_.tableChanged();
}

Outcome AccountWindowPresenter::InserisciAccountManuale() {
  if (!entryAccepted()) return Outcome::Refused;
  if (c_.table.NumAccount >= settings::kMaxAccounts) {
    c_.dialogs.show({tableFullText(c_.settings.Language), std::string(settings::kProductName), Buttons::Ok,
                     BoxIcon::Exclamation});
    return Outcome::Refused;
  }
  c_.table[++c_.table.NumAccount] = handEntered();
  saveAndReload();
  return Outcome::Done;
}

Outcome AccountWindowPresenter::ModificaAccountManuale() {
  if (!entryAccepted(view_.selectedRow)) return Outcome::Refused;
  if (view_.selectedRow == 0) return Outcome::Refused;  // nothing chosen: nothing changes
  c_.table[view_.selectedRow] = handEntered();
  saveAndReload();
  return Outcome::Done;
}

// Only the last row can go, so the others keep their numbers and local ports.
Outcome AccountWindowPresenter::EliminaAccountManuale() {
  if (view_.selectedRow == 0 || view_.selectedRow != static_cast<int>(view_.rows.size())) {
    show(entries::kOnlyLastDeleted, BoxIcon::Information);
    return Outcome::Refused;
  }
  c_.table[view_.selectedRow] = {};  // saved empty, its RegKeyNN ends the list in the file
  settings::Salva_Account_INI(c_.table, c_.store, c_.folder);
  settings::Carica_Account_INI(c_.table, c_.store, c_.folder);
  view_.selectedRow = 0;
  Carica_Griglia();
  c_.tableChanged();
  return Outcome::Done;
}

void AccountWindowPresenter::cmd_auto_config_Click() {
  if (c_.mail != nullptr) {
    configureMailClient(*c_.mail, c_.table, c_.store, c_.folder);
  } else {
    show(31, BoxIcon::Information);  // no registry: no mail client to configure
  }
  settings::Carica_Account_INI(c_.table, c_.store, c_.folder);
  settings::setDetected(c_.settings, "1", c_.store, c_.folder);
  Carica_Griglia();
  c_.tableChanged();
}

void AccountWindowPresenter::cmd_ripristina_Click() {
  if (c_.mail != nullptr) c_.mail->Ripristina_Account(c_.table, c_.store, c_.folder);
  settings::resetAccountsSection(c_.store, c_.folder);
  c_.settings.Detected = "0";
  // The filter serves what the file now holds (nothing), so the ports close at once.
  settings::Carica_Account_INI(c_.table, c_.store, c_.folder);
  view_.rows.clear();
  view_.autoConfigEnabled = true;
  view_.restoreEnabled = false;
  for (int entry : {entries::kRestored, entries::kRestartMailClient, entries::kFilterInactive}) show(entry, BoxIcon::Information);
  c_.tableChanged();
}

}  // namespace vorna::accounts
