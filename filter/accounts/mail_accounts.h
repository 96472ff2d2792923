#pragma once
// The mail client's POP3 accounts in the registry: found, pointed at the filter
// (server "localhost", port 7500 + n) and given back their real server and port, which
// only the settings file keeps meanwhile.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/texts.h"
#include "ports/dialogs.h"
#include "ports/registry.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/error_report.h"
#include "settings/program_files.h"

namespace vorna::accounts {

inline constexpr std::uint32_t kRedirectedTimeout = 300;  // seconds
inline constexpr std::uint32_t kRestoredTimeout = 60;
// 1 when the mail client talks TLS to the account's server.
inline constexpr const char* kSecureConnectionValue = "POP3 Secure Connection";

// A number value's first two bytes, little-endian, as decimal text
// (ports are below 65536). Bytes E3 03 00 00 give "995".
std::string dwordText(std::string_view data);

// A line for VORNA.LOG alone (no box): what was left undone and why.
using LogLine = std::function<void(const settings::ErrorInfo&, const std::string& routine)>;

// How a restore ended. Only Done lets the settings file forget the real servers.
struct RestoreOutcome {
  enum class Result {
    Done,             // every account found in the mail client has its real server back
    NoMailClient,     // no supported mail client recognised (CannotConfigureAutomatically was shown)
    OtherMailClient,  // the file's accounts came from another mail client's accounts key
    NotWritten,       // the mail client did not take some accounts
  };
  Result result = Result::Done;
  std::string otherMailClientKey;      // OtherMailClient: the key the file names
  std::vector<std::string> notWritten;  // NotWritten: "e-mail (RegKey)" of each such account
};

class MailAccounts {
 public:
  // Its messages are shown in the language of `texts`.
  MailAccounts(Registry& registry, Dialogs& dialogs, language::Texts texts, LogLine log = {})
      : registry_(registry), dialogs_(dialogs), texts_(texts), log_(std::move(log)) {}

  // Recognises the mail client of mailto links and its accounts key; CannotConfigureAutomatically when
  // there is none or it is not supported.
  bool findMailClient();
  // The mail client's POP3 accounts in the order the registry gives them, as they stand
  // (an account already pointed at the filter reads "localhost"). Nothing when no
  // supported mail client was recognised; none, after RegistryOpenFailed, when its accounts key
  // cannot be opened.
  std::optional<std::vector<settings::Account>> foundAccounts();
  // Fills the table with the first 50 of them. False, with the table as it was, when no
  // supported mail client was recognised.
  bool Rileva_Account(settings::AccountTable& table);
  // Points every account of the table found in the mail client at the filter. Accounts
  // the mail client did not take are written to the log; they go on fetching directly.
  // Gives how many the mail client took.
  int Reindirizza_Account(const settings::AccountTable& table);
  // Reloads the table from the settings file and gives every account found in the mail
  // client its real server and port back. An account whose key the mail client no longer
  // has is noted in the log: there is nothing to give back.
  RestoreOutcome Ripristina_Account(settings::AccountTable& table, profile::ProfileStore& store,
                                    const settings::ProgramFolder& folder);
  // The three POP3 values of one account; false when any could not be written (a key
  // that cannot be opened, as for an account entered by hand, writes nothing).
  bool writeAccount(const std::string& regKey, const std::string& server, const std::string& port,
                    std::uint32_t timeout);

  // The registry key under which the recognised mail client keeps its accounts.
  const std::string& accountsKey() const { return accountsKey_; }
  void log(const std::string& line, const std::string& routine) const;

 private:
  std::optional<settings::Account> readAccount(const std::string& regKey);
  bool setSecureConnection(const std::string& regKey, std::uint32_t on);
  void showMessage(language::Text id, BoxIcon icon);

  Registry& registry_;
  Dialogs& dialogs_;
  language::Texts texts_;
  LogLine log_;
  std::string accountsKey_;
};

// Whether any account of the table came from the mail client (and so was pointed at the
// filter): accounts entered by hand have nothing to restore.
bool anyRedirected(const settings::AccountTable& table);

// How automatic configuration's registry part ended.
enum class AutoConfigResult {
  Done,             // saved (with the file's accounts kept) and redirected
  NoMailClient,     // CannotConfigureAutomatically was shown; nothing changed
  OtherMailClient,  // the file holds redirected accounts of another mail client: nothing changed
  NotSaved,         // VORNA.INI could not be written: nothing was redirected
};

// The automatic configuration's registry part, in its order: the accounts found, merged
// into what the settings file holds (see account_merge.h) and saved in one write, then
// redirected, never before the file holds their real servers. The caller reloads the
// table and sets Detected. `table` is left as it was saved; `redirected`, when given,
// gets how many accounts the mail client now points at the filter.
AutoConfigResult configureMailClient(MailAccounts& mail, settings::AccountTable& table, profile::ProfileStore& store,
                                     const settings::ProgramFolder& folder, int* redirected = nullptr);

}  // namespace vorna::accounts
