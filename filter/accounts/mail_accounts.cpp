#include "accounts/mail_accounts.h"

#include "accounts/mail_client.h"
#include "text/ascii.h"

namespace vorna::accounts {
namespace {

constexpr int kNoAutomaticConfiguration = 31;
constexpr int kRegistryOpenError = 28;

// A string value's text: up to its terminating NUL, or all of it when the NUL is missing.
std::string textOf(const RegistryValue& value) { return value.data.substr(0, value.data.find('\0')); }

// A port as a number value, or as decimal text where a program stored it so.
std::string portOf(const RegistryValue& value) {
  if (value.type != kRegString) return Valore_DWORD(value.data);
  const auto text = text::trimBlanks(textOf(value));
  const bool decimal = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string_view::npos;
  return decimal ? std::to_string(text::leadingNumber(text)) : std::string();
}

std::uint32_t portNumber(const std::string& port) { return static_cast<std::uint32_t>(text::leadingNumber(port)); }

}  // namespace

std::string Valore_DWORD(std::string_view data) {
  unsigned value = 0;
  if (!data.empty()) value += static_cast<unsigned char>(data[0]);
  if (data.size() > 1) value += 256u * static_cast<unsigned char>(data[1]);
  return std::to_string(value);
}

void MailAccounts::showMessage(int entry, BoxIcon icon) {
  dialogs_.show({text_(entry), std::string(settings::kProductName), Buttons::Ok, icon});
}

bool MailAccounts::Rileva_Client_Posta() {
  const auto values = registry_.values(RegistryRoot::ClassesRoot, kMailtoCommandKey);
  if (!values || values->empty() || values->front().data.empty()) {
    showMessage(kNoAutomaticConfiguration, BoxIcon::Information);
    return false;
  }
  const auto client = recogniseMailClient(textOf(values->front()));
  if (client == MailClient::Office10Outlook) ChiaveAccount_.clear();
  if (client != MailClient::OutlookExpress && client != MailClient::Outlook) {
    showMessage(kNoAutomaticConfiguration, BoxIcon::Information);
    return false;
  }
  ChiaveAccount_ = accountsKeyOf(client);
  return true;
}

bool MailAccounts::Rileva_Account(settings::AccountTable& table) {
  if (!Rileva_Client_Posta()) return false;
  table = {};
  const auto names = registry_.subkeys(RegistryRoot::CurrentUser, ChiaveAccount_);
  if (!names) {
    showMessage(kRegistryOpenError, BoxIcon::None);
    return true;
  }
  for (const auto& name : *names) {
    if (!name.starts_with('0')) continue;
    if (table.NumAccount == settings::kMaxAccounts) break;  // the table holds 50; the rest are not served
    ++table.NumAccount;
    Leggi_Account(table, name);
    auto& entry = table[table.NumAccount];
    if (entry.EmailA.empty() || entry.Server.empty()) {
      entry = {};
      --table.NumAccount;  // the next account reuses the slot
    } else if (entry.PortNr.empty()) {
      entry.PortNr = "110";
    }
  }
  return true;
}

void MailAccounts::Leggi_Account(settings::AccountTable& table, const std::string& regKey) {
  const auto values = registry_.values(RegistryRoot::CurrentUser, ChiaveAccount_ + "\\" + regKey);
  if (!values) return showMessage(kRegistryOpenError, BoxIcon::None);
  auto& entry = table[table.NumAccount];
  entry.RegKey = regKey;
  for (const auto& value : *values) {
    if (value.data.empty()) continue;
    if (value.name == "POP3 Server") entry.Server = textOf(value);
    if (value.name == "POP3 Port") entry.PortNr = portOf(value);
    if (value.name == "SMTP Email Address") entry.EmailA = textOf(value);
    if (value.name == kSecureConnectionValue && Valore_DWORD(value.data) == "1") {
      entry.security = settings::Security::Tls;
    }
  }
}

void MailAccounts::Reindirizza_Account(const settings::AccountTable& table) {
  if (!Rileva_Client_Posta()) return;
  for (int n = 1; n <= table.NumAccount; ++n) {
    Scrivi_Account(table[n].RegKey, "localhost", std::to_string(settings::localPortOf(n)), kRedirectedTimeout);
    // The mail client talks plain POP3 to the filter; the filter talks TLS to the server.
    if (table[n].security == settings::Security::Tls) setSecureConnection(table[n].RegKey, 0);
  }
}

void MailAccounts::Ripristina_Account(settings::AccountTable& table, profile::ProfileStore& store,
                                      const settings::ProgramFolder& folder) {
  if (!Rileva_Client_Posta()) return;
  settings::Carica_Account_INI(table, store, folder);
  for (int n = 1; n <= table.NumAccount; ++n) {
    Scrivi_Account(table[n].RegKey, table[n].Server, table[n].PortNr, kRestoredTimeout);
    if (table[n].security == settings::Security::Tls) setSecureConnection(table[n].RegKey, 1);
  }
}

void MailAccounts::Scrivi_Account(const std::string& regKey, const std::string& server, const std::string& port,
                                  std::uint32_t timeout) {
  const auto path = ChiaveAccount_ + "\\" + regKey;
  registry_.setString(RegistryRoot::CurrentUser, path, "POP3 Server", server);
  registry_.setDword(RegistryRoot::CurrentUser, path, "POP3 Port", portNumber(port));
  registry_.setDword(RegistryRoot::CurrentUser, path, "POP3 Timeout", timeout);
}

void MailAccounts::setSecureConnection(const std::string& regKey, std::uint32_t on) {
  registry_.setDword(RegistryRoot::CurrentUser, ChiaveAccount_ + "\\" + regKey, kSecureConnectionValue, on);
}

bool anyRedirected(const settings::AccountTable& table) {
  for (int n = 1; n <= table.NumAccount; ++n) {
    if (table[n].RegKey != settings::kHandEnteredRegKey) return true;
  }
  return false;
}

bool configureMailClient(MailAccounts& mail, settings::AccountTable& table, profile::ProfileStore& store,
                         const settings::ProgramFolder& folder) {
  const bool recognised = mail.Rileva_Account(table);
  settings::Salva_Account_INI(table, store, folder);
  if (recognised) mail.Reindirizza_Account(table);
  return recognised;
}

}  // namespace vorna::accounts
