#pragma once
// What the account window shows and does, without a window: the grid's rows, which
// controls are enabled, the selected hand-entered row, the checks of an entry and the
// messages they show, and what is saved. The Win32 window forwards its events here and
// draws the view; on Linux the same rules answer `vorna accounts ...`.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/mail_accounts.h"
#include "language/texts.h"
#include "ports/dialogs.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/settings.h"

namespace vorna::accounts {

// The security choice's items, in the order the window lists them. Automatic comes first:
// it is what an account typed in gets unless the user chooses otherwise.
inline constexpr std::array<settings::Security, 4> kSecurityChoices = {
    settings::Security::Auto, settings::Security::None, settings::Security::Tls, settings::Security::StartTls};
// Their captions, in the same order.
inline constexpr std::array<language::Text, kSecurityChoices.size()> kSecurityChoiceTexts = {
    language::Text::SecurityAuto, language::Text::SecurityNone, language::Text::SecurityTls,
    language::Text::SecurityStartTls};

// A security's caption, as the choice and the grid show it ("?" for a value the filter
// does not know).
std::string securityCaption(const language::Texts& texts, settings::Security security);

struct AccountRow {
  std::string email, server, port, localPort, regKey;
  settings::Security security = settings::Security::None;
};

struct AccountWindowView {
  std::vector<AccountRow> rows;       // one per account, grid rows 1..n
  std::array<std::string, 3> boxes;   // e-mail, POP3 server, POP3 port
  settings::Security security = settings::Security::Auto;  // the choice beside the boxes
  bool autoConfigEnabled = true;
  bool restoreEnabled = true;
  bool handEntryEnabled = false;      // the three boxes and Add
  bool securityEnabled = false;       // the security choice: hand entry, or a row chosen
  bool modifyEnabled = false;         // a row is chosen
  bool deleteEnabled = false;         // a hand-entered row is chosen while hand entry is offered
  int selectedRow = 0;                // the row last clicked, 0 when none (the grid
                                      // highlights it, and nothing else)
};

// What the window works on: the program's settings and account table, the settings
// file, the user's boxes, and the mail client (none where there is no registry).
struct AccountWindowContext {
  settings::Settings& settings;
  settings::AccountTable& table;
  profile::ProfileStore& store;
  settings::ProgramFolder folder;
  Dialogs& dialogs;
  language::Texts texts;  // the interface texts in the current language
  MailAccounts* mail = nullptr;
  std::function<void()> tableChanged = [] {};  // after every change the table was reloaded
  // The view draws what the presenter holds now; called where a box follows a change, so
  // the box is read over the window as it has become.
  std::function<void()> viewChanged = [] {};
};

// The box of an automatic configuration that changed nothing, for the window and for
// start-up alike: none when it ran (an unrecognised mail client reports itself).
std::optional<std::string> autoConfigRefusalText(AutoConfigResult result, profile::ProfileStore& store,
                                                 const settings::ProgramFolder& folder, const language::Texts& texts);

// A port as the window takes it: decimal digits only (blanks around them aside), 1 to
// 65535, written without leading zeros; nothing for anything else.
std::optional<std::string> portText(std::string_view typed);

enum class Outcome { Done, Refused };

// The captions of the window and its buttons, in the current language.
struct AccountWindowCaptions {
  std::string title, autoConfig, restore, exit, add, modify, remove;
  std::string security;                        // the label of the security choice
  std::array<std::string, kSecurityChoices.size()> securityChoices;  // in the order of kSecurityChoices
};

class AccountWindowPresenter {
 public:
  // Opening the window: enabled states from Detected and the grid.
  explicit AccountWindowPresenter(AccountWindowContext context);

  const AccountWindowView& view() const { return view_; }
  AccountWindowCaptions captions() const;
  // The column titles of the grid (the fifth, RegKey, is hidden, the sixth the security);
  // the first three are the labels of the boxes.
  std::vector<std::string> columnTitles() const;
  // A security as the grid shows it: the choice's caption ("?" for a value the filter
  // does not know).
  std::string securityLabel(settings::Security security) const;

  void setBox(int index, std::string text) { view_.boxes.at(static_cast<std::size_t>(index)) = std::move(text); }
  void setSecurity(settings::Security security) { view_.security = security; }
  void setViewChanged(std::function<void()> viewChanged) { c_.viewChanged = std::move(viewChanged); }
  // A row clicked fills the boxes and the security choice and becomes the selected row,
  // however often it is clicked. A row of the mail client's can then have its security
  // changed, and nothing else.
  void select(int row);
  // Whether the selected row is one of the mail client's accounts (not entered by hand).
  bool selectedIsDetected() const;
  // Whether Enter adds what the boxes hold: hand entry is offered and no box is empty.
  bool enterAddsTyped() const;
  // The boxes and the security choice as a new account at the end of the table (at most
  // 50); the entry is checked first and the table saved in one write.
  Outcome addTyped();
  // The selected row becomes what the boxes and the security choice hold; a row of the
  // mail client's (or any row while hand entry is not offered) takes the security alone.
  Outcome modifySelected();
  // Deletes the selected row when it is the last one, so the others keep their numbers
  // and local ports.
  Outcome deleteLast();
  // The mail client's accounts are merged into the table and pointed at the filter; runs
  // once per opening. One box then says how many point at it.
  void configureAutomatically();
  // After the user confirms: the mail client's accounts get their real servers back, and
  // once every one of them has, the table keeps the accounts entered by hand alone.
  void restore();

 private:
  void fillRows();
  // The checks of add (editedRow 0) and modify: every box more than blanks (they are
  // trimmed), a port 1..65535, and no other row with the same e-mail, server and port;
  // the edited row itself counts as unchanged only when its security is the same too.
  bool entryAccepted(int editedRow);
  settings::Account handEntered() const;
  bool saveAndReload();
  void reloadFromFile();
  void enableFromRows();
  // The buttons that act on the chosen row follow it (and the table, which may lose it).
  void enableFromSelection();
  // Once every account of the mail client has its server back: the file keeps the
  // accounts entered by hand, in their order, and those whose number changed are named.
  void keepHandEnteredAccounts();
  void show(language::Text id, BoxIcon icon);
  void showText(const std::string& text, BoxIcon icon);

  AccountWindowContext c_;
  AccountWindowView view_;
  int detectedAccounts_ = 0;
};

}  // namespace vorna::accounts
