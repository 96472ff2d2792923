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
#include "ports/dialogs.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/settings.h"

namespace vorna::accounts {

// Interface texts of the window and its messages, by name.
namespace entries {
inline constexpr int kWindowTitle = 19;
inline constexpr int kAutoConfig = 20;
inline constexpr int kRestore = 21;
inline constexpr int kExit = 22;
inline constexpr int kColumns = 23;  // "Email|Server POP3|..." split at '|'
inline constexpr int kRestored = 24;
inline constexpr int kRestartMailClient = 25;
inline constexpr int kFilterInactive = 26;
inline constexpr int kAllFieldsRequired = 32;
inline constexpr int kAlreadyInserted = 33;
inline constexpr int kOnlyLastDeleted = 35;
inline constexpr int kAdd = 40;
inline constexpr int kModify = 41;
inline constexpr int kDelete = 42;
inline constexpr int kNotRestored = 70;            // followed by what failed
inline constexpr int kOtherMailClient = 71;        // followed by the key the file names
inline constexpr int kNotTakenByMailClient = 72;   // followed by the accounts
inline constexpr int kSettingsNotWritten = 73;
inline constexpr int kPortOutOfRange = 74;
inline constexpr int kAutoConfigNotRun = 75;
inline constexpr int kNoAccountServed = 76;        // a filter without a mail client's registry
inline constexpr int kSecurity = 61;        // the security choice's label and column
inline constexpr int kSecurityAuto = 62;    // its items, in the order of kSecurityChoices
inline constexpr int kSecurityNone = 63;
inline constexpr int kSecurityTls = 64;
inline constexpr int kSecurityStartTls = 65;
inline constexpr int kServerIsFilter = 66;  // a server that is the filter's own port
}  // namespace entries

// The security choice's items, in the order the window lists them. Automatic comes first:
// it is what an account typed in gets unless the user chooses otherwise.
inline constexpr std::array<settings::Security, 4> kSecurityChoices = {
    settings::Security::Auto, settings::Security::None, settings::Security::Tls, settings::Security::StartTls};

// The refusal of a 51st account; the text table has no entry for it.
std::string tableFullText(language::Language language);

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
  bool handEntryEnabled = false;      // the three boxes and add, modify, delete
  int selectedRow = 0;                // the hand-entered row last clicked, 0 when none
                                      // (the grid highlights it, and nothing else)
};

// What the window works on: the program's settings and account table, the settings
// file, the user's boxes, and the mail client (none where there is no registry).
struct AccountWindowContext {
  settings::Settings& settings;
  settings::AccountTable& table;
  profile::ProfileStore& store;
  settings::ProgramFolder folder;
  Dialogs& dialogs;
  std::function<std::string(int)> text;  // interface text by entry, current language
  MailAccounts* mail = nullptr;
  std::function<void()> tableChanged = [] {};  // after every change the table was reloaded
};

// The box of an automatic configuration that changed nothing, for the window and for
// start-up alike: none when it ran (an unrecognised mail client reports itself).
std::optional<std::string> autoConfigRefusalText(AutoConfigResult result, profile::ProfileStore& store,
                                                 const settings::ProgramFolder& folder,
                                                 const std::function<std::string(int)>& text);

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
  // Loading the window: enabled states from Detected and the grid.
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
  void Carica_Griglia();
  // A row clicked: a hand-entered row fills the boxes and the security choice and becomes
  // the selected row, however often it is clicked; a row of the mail client's selects
  // nothing.
  void MFGA_Click(int row);
  Outcome InserisciAccountManuale();
  Outcome ModificaAccountManuale();
  Outcome EliminaAccountManuale();
  void cmd_auto_config_Click();
  void cmd_ripristina_Click();

 private:
  // The checks of add (editedRow 0) and modify: every box more than blanks (they are
  // trimmed), a port 1..65535, and no other row with the same e-mail, server and port;
  // the edited row itself counts as unchanged only when its security is the same too.
  bool entryAccepted(int editedRow);
  settings::Account handEntered() const;
  bool saveAndReload();
  void reloadFromFile();
  void enableFromRows();
  void show(int entry, BoxIcon icon);
  void showText(const std::string& text, BoxIcon icon);

  AccountWindowContext c_;
  AccountWindowView view_;
  int detectedAccounts_ = 0;
};

}  // namespace vorna::accounts
