/*
 * Reads, redirects and restores the POP3 accounts of the mail client that handles mailto links,
 * all through the Registry port below HKEY_CURRENT_USER. findMailClient sets accountsKey_, which
 * every registry path here is built from, so foundAccounts, Reindirizza_Account and
 * Ripristina_Account each call it first. Accounts flow from readAccount into foundAccounts, then
 * either into a table (Rileva_Account) or through configureMailClient, which merges them with the
 * settings file, saves it and only then points them at localhost. Ripristina_Account reverses this
 * from the saved table.
 */
#include "accounts/mail_accounts.h"

#include <algorithm>

#include "accounts/account_merge.h"
#include "accounts/mail_client.h"
#include "text/ascii.h"

namespace vorna::accounts {
namespace {

using language::Text;

// A string value's text: up to its terminating NUL, or all of it when the NUL is missing.
std::string textOf(const RegistryValue& value) { return value.data.substr(0, value.data.find('\0')); }

// A port as a number value, or as decimal text where a program stored it so.
std::string portOf(const RegistryValue& value) {
  // A value not stored as a string is read as a number from its first two bytes. String text must
  // be 1 to 5 decimal digits after trimming, else the port is empty. For example, " 0110 " gives
  // "110" and "99a" gives "".
  if (value.type != kRegString) return dwordText(value.data);
  const auto whole = textOf(value);
  const auto text = text::trimBlanks(whole);
  const bool decimal = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string_view::npos;
  return decimal ? std::to_string(text::leadingNumber(text)) : std::string();
}

std::uint32_t portNumber(const std::string& port) { return static_cast<std::uint32_t>(text::leadingNumber(port)); }

std::string named(const settings::Account& account) { return account.EmailA + " (" + account.RegKey + ")"; }

}  // namespace

// Adds the low byte to 256 times the next byte, and missing bytes count as zero. Empty data gives
// "0", and the single byte 6E gives "110".
std::string dwordText(std::string_view data) {
  unsigned value = 0;
  if (!data.empty()) value += static_cast<unsigned char>(data[0]);
  if (data.size() > 1) value += 256u * static_cast<unsigned char>(data[1]);
  return std::to_string(value);
}

void MailAccounts::showMessage(Text id, BoxIcon icon) {
  dialogs_.show({texts_(id), std::string(settings::kProductName), Buttons::Ok, icon});
}

void MailAccounts::log(const std::string& line, const std::string& routine) const {
  if (log_) log_({0, line}, routine);
}

bool MailAccounts::findMailClient() {
  const auto values = registry_.values(RegistryRoot::ClassesRoot, kMailtoCommandKey);
  // No values, or an empty first value, leave nothing to recognise the client from.
  if (!values || values->empty() || values->front().data.empty()) {
    showMessage(Text::CannotConfigureAutomatically, BoxIcon::Information);
    return false;
  }
  const auto client = recogniseMailClient(textOf(values->front()));
  if (client == MailClient::Office10Outlook) accountsKey_.clear();
  if (client != MailClient::OutlookExpress && client != MailClient::Outlook) {
    showMessage(Text::CannotConfigureAutomatically, BoxIcon::Information);
    return false;
  }
  accountsKey_ = accountsKeyOf(client);
  return true;
}

std::optional<std::vector<settings::Account>> MailAccounts::foundAccounts() {
  if (!findMailClient()) return std::nullopt;
  std::vector<settings::Account> found;
  // An unreadable accounts key gives an empty list, not nullopt, so callers can tell it apart from
  // a missing mail client.
  const auto names = registry_.subkeys(RegistryRoot::CurrentUser, accountsKey_);
  if (!names) {
    showMessage(Text::RegistryOpenFailed, BoxIcon::None);
    return found;
  }
  for (const auto& name : *names) {
    // Only subkeys whose names start with '0' are read as accounts.
    if (!name.starts_with('0')) continue;
    auto account = readAccount(name);
    if (!account || account->EmailA.empty() || account->Server.empty()) continue;  // not a POP3 account
    // An account with no stored port gets the POP3 default, 110.
    if (account->PortNr.empty()) account->PortNr = "110";
    found.push_back(std::move(*account));
  }
  return found;
}

bool MailAccounts::Rileva_Account(settings::AccountTable& table) {
  const auto found = foundAccounts();
  if (!found) return false;
  table = {};
  for (const auto& account : *found) {
    if (table.NumAccount == settings::kMaxAccounts) break;  // the table holds 50; the rest are not served
    // The pre-increment makes the table 1-based: the first account goes to table[1], and
    // NumAccount ends as the count.
    table[++table.NumAccount] = account;
  }
  return true;
}

std::optional<settings::Account> MailAccounts::readAccount(const std::string& regKey) {
  const auto values = registry_.values(RegistryRoot::CurrentUser, accountsKey_ + "\\" + regKey);
  if (!values) {
    showMessage(Text::RegistryOpenFailed, BoxIcon::None);
    return std::nullopt;
  }
  settings::Account entry;
  entry.RegKey = regKey;
  for (const auto& value : *values) {
    // Empty values are skipped, so they never set a field.
    if (value.data.empty()) continue;
    if (value.name == "POP3 Server") entry.Server = textOf(value);
    if (value.name == "POP3 Port") entry.PortNr = portOf(value);
    if (value.name == "SMTP Email Address") entry.EmailA = textOf(value);
    // The account counts as TLS only when the number reads 1; otherwise its security stays as
    // constructed.
    if (value.name == kSecureConnectionValue && dwordText(value.data) == "1") {
      entry.security = settings::Security::Tls;
    }
  }
  return entry;
}

int MailAccounts::Reindirizza_Account(const settings::AccountTable& table) {
  if (!findMailClient()) return 0;
  int taken = 0;
  for (int n = 1; n <= table.NumAccount; ++n) {
    if (!settings::isDetected(table[n])) continue;  // entered by hand: no key in the mail client
    // Each table row n gets its own local port, localPortOf(n), and the longer redirected timeout.
    bool written = writeAccount(table[n].RegKey, "localhost", std::to_string(settings::localPortOf(n)), kRedirectedTimeout);
    // The mail client talks plain POP3 to the filter; the filter talks TLS to the server.
    if (table[n].security == settings::Security::Tls) {
      // setSecureConnection sits before && so it runs even when the server and port writes failed.
      written = setSecureConnection(table[n].RegKey, 0) && written;
    }
    if (!written) log("Account " + named(table[n]) + " could not be pointed at the filter", "Reindirizza_Account");
    // Only accounts whose every write succeeded are counted.
    if (written) ++taken;
  }
  return taken;
}

RestoreOutcome MailAccounts::Ripristina_Account(settings::AccountTable& table, profile::ProfileStore& store,
                                                const settings::ProgramFolder& folder) {
  using Result = RestoreOutcome::Result;
  // Returns before loading, so the caller's table stays as it was passed.
  if (!findMailClient()) return {Result::NoMailClient, {}, {}};
  settings::loadAccounts(table, store, folder);
  // Keys such as 00000001 exist in every client: another client's accounts are not ours.
  if (!table.MailClientKey.empty() && table.MailClientKey != accountsKey_) {
    return {Result::OtherMailClient, table.MailClientKey, {}};
  }
  RestoreOutcome outcome;
  // If the key list cannot be read, the presence check below is skipped and every redirected
  // account is written anyway.
  const auto present = registry_.subkeys(RegistryRoot::CurrentUser, accountsKey_);
  if (!present) showMessage(Text::RegistryOpenFailed, BoxIcon::None);
  for (int n = 1; n <= table.NumAccount; ++n) {
    const auto& account = table[n];
    if (!settings::isDetected(account)) continue;
    if (present && std::find(present->begin(), present->end(), account.RegKey) == present->end()) {
      log("Account " + named(account) + " is no longer in the mail client: nothing to give back", "Ripristina_Account");
      continue;
    }
    bool written = writeAccount(account.RegKey, account.Server, account.PortNr, kRestoredTimeout);
    if (account.security == settings::Security::Tls) {
      // As in Reindirizza_Account, the secure-connection write is attempted even after a failed
      // write.
      written = setSecureConnection(account.RegKey, 1) && written;
    }
    if (!written) outcome.notWritten.push_back(named(account));
  }
  // Accounts skipped as missing from the mail client do not count as failures, so they leave the
  // result Done.
  if (!outcome.notWritten.empty()) outcome.result = Result::NotWritten;
  return outcome;
}

bool MailAccounts::writeAccount(const std::string& regKey, const std::string& server, const std::string& port,
                                std::uint32_t timeout) {
  // Each of the three writes is attempted whatever the others return, and the result is true only
  // when all three succeed.
  const auto path = accountsKey_ + "\\" + regKey;
  const bool serverWritten = registry_.setString(RegistryRoot::CurrentUser, path, "POP3 Server", server);
  const bool portWritten = registry_.setDword(RegistryRoot::CurrentUser, path, "POP3 Port", portNumber(port));
  const bool timeoutWritten = registry_.setDword(RegistryRoot::CurrentUser, path, "POP3 Timeout", timeout);
  return serverWritten && portWritten && timeoutWritten;
}

bool MailAccounts::setSecureConnection(const std::string& regKey, std::uint32_t on) {
  return registry_.setDword(RegistryRoot::CurrentUser, accountsKey_ + "\\" + regKey, kSecureConnectionValue, on);
}

bool anyRedirected(const settings::AccountTable& table) {
  for (int n = 1; n <= table.NumAccount; ++n) {
    if (settings::isDetected(table[n])) return true;
  }
  return false;
}

AutoConfigResult configureMailClient(MailAccounts& mail, settings::AccountTable& table, profile::ProfileStore& store,
                                     const settings::ProgramFolder& folder, int* redirected) {
  // The saved table is read before the registry, so the merge can keep the accounts the file
  // already holds.
  settings::AccountTable saved;
  settings::loadAccounts(saved, store, folder);
  const auto found = mail.foundAccounts();
  if (!found) return AutoConfigResult::NoMailClient;
  // Another client's key blocks configuration only when the file holds redirected accounts; a file
  // holding only hand-entered accounts is merged.
  if (!saved.MailClientKey.empty() && saved.MailClientKey != mail.accountsKey() && anyRedirected(saved)) {
    return AutoConfigResult::OtherMailClient;
  }
  auto merged = mergeFoundAccounts(saved, *found, mail.accountsKey());
  // Accounts the merge leaves out are only logged, under the Rileva_Account routine name.
  for (const auto& line : merged.leftOut) mail.log(line, "Rileva_Account");
  // The real servers are in the file before any account is pointed at the filter.
  if (!settings::saveAccountsSection(merged.table, store, folder)) {
    return AutoConfigResult::NotSaved;
  }
  // The caller's table is set only after a successful save, so every earlier return leaves it
  // untouched.
  table = merged.table;
  const int taken = mail.Reindirizza_Account(table);
  if (redirected != nullptr) *redirected = taken;
  return AutoConfigResult::Done;
}

}  // namespace vorna::accounts
