/*
 * Reads and writes the Accounts section of the settings file: entries numbered by text::twoDigits,
 * each with RegKey, Server, PortNr, EmailA and an optional Security key. writeAccountKeys sets
 * keys one at a time, while saveAccountsSection and resetAccountsSection replace the whole section
 * with lines built by appendAccountLines. loadAccounts fills the table up to the first entry
 * without a RegKey. securityOf and securityText convert the Security value both ways; an unknown
 * value is kept as text so that it is written back unchanged.
 */
#include "settings/account_table.h"

#include "settings/ini_access.h"
#include "settings/settings.h"
#include "text/ascii.h"

#include <vector>

namespace vorna::settings {

bool writeAccountKeys(const AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder) {
  bool written = true;
  const auto write = [&](const std::string& key, const std::string& value) {
    // The write comes before "&& written", so a failed key never stops the later ones from being
    // tried; the result is false if any of them failed.
    written = writeSetting(store, folder, kAccountsSection, key, value, kSettingsFile) && written;
  };
  for (int n = 1; n <= table.NumAccount; ++n) {
    const auto nn = text::twoDigits(n);
    const auto& account = table[n];
    write("RegKey" + nn, account.RegKey);
    write("Server" + nn, account.Server);
    write("PortNr" + nn, account.PortNr);
    write("EmailA" + nn, account.EmailA);
    // Files of plain accounts keep their lines; a security once written is overwritten.
    if (account.security == Security::Invalid) continue;
    const auto stored = readSetting(store, kAccountsSection, "Security" + nn, folder.file(kSettingsFile));
    // A plain account gains a Security line only when the file already has one, and that line then
    // becomes "none"; any other choice is always written.
    if (account.security != Security::None || !stored.empty()) write("Security" + nn, securityText(account.security));
  }
  if (!table.MailClientKey.empty()) write(kMailClientKey, table.MailClientKey);
  return written;
}

namespace {

// Entries 1 to NumAccount as the Accounts section holds them.
void appendAccountLines(const AccountTable& table, std::vector<std::string>& lines) {
  for (int n = 1; n <= table.NumAccount; ++n) {
    const auto nn = text::twoDigits(n);
    const auto& account = table[n];
    lines.push_back("RegKey" + nn + "=" + account.RegKey);
    lines.push_back("Server" + nn + "=" + account.Server);
    lines.push_back("PortNr" + nn + "=" + account.PortNr);
    lines.push_back("EmailA" + nn + "=" + account.EmailA);
    // No line is plain, as in files written before the choice existed.
    if (account.security == Security::Invalid) {
      lines.push_back("Security" + nn + "=" + account.unknownSecurity);
    } else if (account.security != Security::None) {
      lines.push_back("Security" + nn + "=" + securityText(account.security));
    }
  }
}

}  // namespace

bool saveAccountsSection(const AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder) {
  std::vector<std::string> lines;
  // Detected is read from the file before the section is replaced, so its value survives. The
  // lines go in this order: Detected, the mail-client key, then the entries.
  const auto Detected = readSetting(store, kAccountsSection, "Detected", folder.file(kSettingsFile));
  if (!Detected.empty()) lines.push_back("Detected=" + Detected);
  if (!table.MailClientKey.empty()) lines.push_back(std::string(kMailClientKey) + "=" + table.MailClientKey);
  appendAccountLines(table, lines);
  return store.replaceSection(kAccountsSection, lines, folder.file(kSettingsFile));
}

void loadAccounts(AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder) {
  const auto path = folder.file(kSettingsFile);
  std::int16_t count = 0;
  for (int n = 1; n <= kMaxAccounts; ++n) {
    const auto nn = text::twoDigits(n);
    auto regKey = readSetting(store, kAccountsSection, "RegKey" + nn, path);
    // Entries stop at the first missing RegKey: with entries 1 and 3 present, only entry 1 is
    // loaded and NumAccount is 1.
    if (regKey.empty()) break;
    auto& account = table[n];
    account.RegKey = std::move(regKey);
    account.EmailA = readSetting(store, kAccountsSection, "EmailA" + nn, path);
    account.Server = readSetting(store, kAccountsSection, "Server" + nn, path);
    account.PortNr = readSetting(store, kAccountsSection, "PortNr" + nn, path);
    const auto security = readSetting(store, kAccountsSection, "Security" + nn, path);
    account.security = securityOf(security);
    // The raw text is kept only for an unknown value, so appendAccountLines can write it back as
    // it was read.
    account.unknownSecurity = account.security == Security::Invalid ? security : "";
    count = static_cast<std::int16_t>(n);
  }
  table.NumAccount = count;
  table.MailClientKey = readSetting(store, kAccountsSection, kMailClientKey, path);
}

Security securityOf(std::string_view text) {
  const auto value = text::trimBlanks(text);
  // Blanks and letter case are ignored: " TLS " gives Tls, an empty or missing value gives None,
  // and anything else gives Invalid.
  if (value.empty() || text::equalsIgnoreAsciiCase(value, "none")) return Security::None;
  if (text::equalsIgnoreAsciiCase(value, "auto")) return Security::Auto;
  if (text::equalsIgnoreAsciiCase(value, "tls")) return Security::Tls;
  if (text::equalsIgnoreAsciiCase(value, "starttls")) return Security::StartTls;
  return Security::Invalid;
}

std::string securityText(Security security) {
  switch (security) {
    case Security::None: return "none";
    case Security::Auto: return "auto";
    case Security::Tls: return "tls";
    case Security::StartTls: return "starttls";
    // Invalid has no text of its own and gives an empty string.
    case Security::Invalid: break;
  }
  return "";
}

bool resetAccountsSection(profile::ProfileStore& store, const ProgramFolder& folder, const AccountTable& kept) {
  // The section keeps only Detected=0 and the given entries; the mail-client key is not among
  // these lines.
  std::vector<std::string> lines{"Detected=0"};
  appendAccountLines(kept, lines);
  return store.replaceSection(kAccountsSection, lines, folder.file(kSettingsFile));
}

}  // namespace vorna::settings
