#include "settings/account_table.h"

#include "settings/ini_access.h"
#include "settings/settings.h"
#include "text/ascii.h"

namespace vorna::settings {

void Salva_Account_INI(const AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder) {
  for (int n = 1; n <= table.NumAccount; ++n) {
    const auto nn = text::twoDigits(n);
    const auto& account = table[n];
    Scrivi_INI(store, folder, kAccountsSection, "RegKey" + nn, account.RegKey, kSettingsFile);
    Scrivi_INI(store, folder, kAccountsSection, "Server" + nn, account.Server, kSettingsFile);
    Scrivi_INI(store, folder, kAccountsSection, "PortNr" + nn, account.PortNr, kSettingsFile);
    Scrivi_INI(store, folder, kAccountsSection, "EmailA" + nn, account.EmailA, kSettingsFile);
    // Files of plain accounts keep their lines; a security once written is overwritten.
    if (account.security == Security::Invalid) continue;
    const auto stored = Leggi_INI(store, kAccountsSection, "Security" + nn, folder.file(kSettingsFile));
    if (account.security != Security::None || !stored.empty()) {
      Scrivi_INI(store, folder, kAccountsSection, "Security" + nn, securityText(account.security), kSettingsFile);
    }
  }
}

void Carica_Account_INI(AccountTable& table, profile::ProfileStore& store, const ProgramFolder& folder) {
  const auto path = folder.file(kSettingsFile);
  std::int16_t count = 0;
  for (int n = 1; n <= kMaxAccounts; ++n) {
    const auto nn = text::twoDigits(n);
    auto regKey = Leggi_INI(store, kAccountsSection, "RegKey" + nn, path);
    if (regKey.empty()) break;
    auto& account = table[n];
    account.RegKey = std::move(regKey);
    account.EmailA = Leggi_INI(store, kAccountsSection, "EmailA" + nn, path);
    account.Server = Leggi_INI(store, kAccountsSection, "Server" + nn, path);
    account.PortNr = Leggi_INI(store, kAccountsSection, "PortNr" + nn, path);
    account.security = securityOf(Leggi_INI(store, kAccountsSection, "Security" + nn, path));
    count = static_cast<std::int16_t>(n);
  }
  table.NumAccount = count;
}

Security securityOf(std::string_view text) {
  const auto value = text::trimBlanks(text);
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
    case Security::Invalid: break;
  }
  return "";
}

void resetAccountsSection(profile::ProfileStore& store, const ProgramFolder& folder) {
  store.replaceSection(kAccountsSection, {"Detected=0"}, folder.file(kSettingsFile));
}

}  // namespace vorna::settings
