#pragma once
// The accounts the proxy serves: slots 1 to 50 (slot 0 is never used), entries 1 to
// NumAccount in use. Account n is served on local port 7500 + n.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::settings {

inline constexpr int kMaxAccounts = 50;
inline constexpr int kFirstLocalPort = 7501;
// The RegKey of an account entered by hand, which has no key in the mail client.
inline constexpr const char* kHandEnteredRegKey = "00000000";
// The key of [Accounts] that names the mail client's accounts key (below
// HKEY_CURRENT_USER) from which the detected accounts came. Files written before it was
// kept have none; they are read as before.
inline constexpr const char* kMailClientKey = "MailClientKey";

constexpr int localPortOf(int accountNumber) { return kFirstLocalPort - 1 + accountNumber; }

// How the filter talks to an account's server. The mail client's side is always plain.
enum class Security {
  None,      // plain POP3, as the user chose (or as an account without a SecurityNN line)
  Auto,      // plain POP3, but STLS and TLS whenever the server offers STLS
  Tls,       // TLS from the first byte (usually port 995)
  StartTls,  // plain connection, then "STLS" and TLS
  Invalid,   // a value the filter does not know: the account is not served in the clear
};

struct Account {
  std::string RegKey;
  std::string EmailA;
  std::string Server;
  std::string PortNr;
  std::string PortaLocale;  // set by the listeners, never stored in the file
  // SecurityNN, read once when the file is read. No line means None: accounts written
  // before the choice existed keep working as they did.
  Security security = Security::None;
  // The SecurityNN text when it is Invalid, written back as the user wrote it.
  std::string unknownSecurity{};
};

// SecurityNN's text: empty or "none", "auto", "tls", "starttls", in any letter case.
Security securityOf(std::string_view text);
// The text written for a choice; empty for Invalid, which is never written.
std::string securityText(Security security);

struct AccountTable {
  std::array<Account, kMaxAccounts + 1> slots{};
  std::int16_t NumAccount = 0;
  // The mail client's accounts key the detected accounts belong to, so a restore never
  // writes one client's servers into another client's accounts; empty when unknown.
  std::string MailClientKey;

  Account& operator[](int n) { return slots.at(static_cast<std::size_t>(n)); }
  const Account& operator[](int n) const { return slots.at(static_cast<std::size_t>(n)); }
};

// Writes entries 1 to NumAccount as RegKeyNN, ServerNN, PortNrNN, EmailANN, and SecurityNN
// where there is one to write or to overwrite (None is written only over a line the file
// has; an Invalid line is left as the user wrote it), and the mail client's key
// when the table knows it; keys of higher numbers stay in the file as they are. False
// when any write failed.
bool writeAccountKeys(const AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder);

// Writes the whole Accounts section in one write, so a failure leaves the file as it was
// and never half an account: the Detected the file holds, the mail client's key, and
// entries 1 to NumAccount, nothing else (no keys of higher numbers are left behind).
bool saveAccountsSection(const AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder);

// Reads entries from RegKey01 on, stopping at the first empty or missing RegKeyNN, and
// the mail client's key. Slots above the new count keep what they held.
void loadAccounts(AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder);

// Replaces the whole Accounts section by the line Detected=0 and the entries of `kept`
// (none by default), in one write.
bool resetAccountsSection(profile::ProfileStore& store, const ProgramFolder& folder, const AccountTable& kept = {});

// Whether entry n was found in the mail client (not entered by hand).
inline bool isDetected(const Account& account) { return account.RegKey != kHandEnteredRegKey; }

}  // namespace vorna::settings
