#pragma once
// The mail client's POP3 accounts in the registry: found, pointed at the filter
// (server "localhost", port 7500 + n) and given back their real server and port, which
// only the settings file keeps meanwhile.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ports/dialogs.h"
#include "ports/registry.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/program_files.h"

namespace vorna::accounts {

inline constexpr std::uint32_t kRedirectedTimeout = 300;  // seconds
inline constexpr std::uint32_t kRestoredTimeout = 60;
// 1 when the mail client talks TLS to the account's server.
inline constexpr const char* kSecureConnectionValue = "POP3 Secure Connection";

// Valore_DWORD: a number value's first two bytes, little-endian, as decimal text
// (ports are below 65536). Bytes E3 03 00 00 give "995".
std::string Valore_DWORD(std::string_view data);

class MailAccounts {
 public:
  // `text` gives an interface text by entry number in the current language.
  MailAccounts(Registry& registry, Dialogs& dialogs, std::function<std::string(int)> text)
      : registry_(registry), dialogs_(dialogs), text_(std::move(text)) {}

  // Recognises the mail client of mailto links and its accounts key; message 31 when
  // there is none or it is not supported.
  bool Rileva_Client_Posta();
  // Fills the table from the mail client's POP3 accounts. False, with the table as it
  // was, when no supported mail client was recognised.
  bool Rileva_Account(settings::AccountTable& table);
  // Points every account of the table at the filter.
  void Reindirizza_Account(const settings::AccountTable& table);
  // Reloads the table from the settings file and gives every account its real server
  // and port back.
  void Ripristina_Account(settings::AccountTable& table, profile::ProfileStore& store,
                          const settings::ProgramFolder& folder);
  // The three POP3 values of one account; a key that cannot be opened (an account
  // entered by hand) is left alone.
  void Scrivi_Account(const std::string& regKey, const std::string& server, const std::string& port,
                      std::uint32_t timeout);

  const std::string& ChiaveAccount() const { return ChiaveAccount_; }

 private:
  void Leggi_Account(settings::AccountTable& table, const std::string& regKey);
  void setSecureConnection(const std::string& regKey, std::uint32_t on);
  void showMessage(int entry, BoxIcon icon);

  Registry& registry_;
  Dialogs& dialogs_;
  std::function<std::string(int)> text_;
  std::string ChiaveAccount_;
};

// Whether any account of the table came from the mail client (and so was pointed at the
// filter): accounts entered by hand have nothing to restore.
bool anyRedirected(const settings::AccountTable& table);

// The automatic configuration's registry part, in its order: the accounts found, saved
// to the settings file, redirected. The caller reloads the table and sets Detected.
// An unsupported mail client is reported once, and nothing is redirected.
bool configureMailClient(MailAccounts& mail, settings::AccountTable& table, profile::ProfileStore& store,
                         const settings::ProgramFolder& folder);

}  // namespace vorna::accounts
