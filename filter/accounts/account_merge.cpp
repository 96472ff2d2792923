/*
 * Merges the mail client's accounts into a copy of the saved table. A detected account with the
 * same RegKey is updated in place, and new ones are appended while there is room. Accounts already
 * aimed at the filter's local ports are skipped, and each account not taken adds one line to
 * leftOut.
 */
#include "accounts/account_merge.h"

#include "text/ascii.h"

namespace vorna::accounts {
namespace {

// Names an account in the leftOut lines by its RegKey and e-mail.
std::string named(const settings::Account& account) {
  return "Account " + account.RegKey + " (" + account.EmailA + ")";
}

}  // namespace

int placeOfDetected(const settings::AccountTable& table, const std::string& regKey) {
  // Places run from 1 to NumAccount, so 0 can mean none; accounts that isDetected rejects never
  // match.
  for (int n = 1; n <= table.NumAccount; ++n) {
    if (settings::isDetected(table[n]) && table[n].RegKey == regKey) return n;
  }
  return 0;
}

bool pointsAtFilter(const settings::Account& account) {
  const auto server = text::trimBlanks(account.Server);
  if (!text::equalsIgnoreAsciiCase(server, "localhost") && server != "127.0.0.1") return false;
  const auto port = text::trimBlanks(account.PortNr);
  // One to five digits after trimming, so leadingNumber reads the whole port, compared with the
  // local ports of places 1 and kMaxAccounts.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto number = text::leadingNumber(port);
  return number >= settings::localPortOf(1) && number <= settings::localPortOf(settings::kMaxAccounts);
}

MergedAccounts mergeFoundAccounts(const settings::AccountTable& saved, const std::vector<settings::Account>& found,
                                  const std::string& mailClientKey) {
  MergedAccounts merged{saved, {}};
  auto& table = merged.table;
  table.MailClientKey = mailClientKey;
  for (const auto& account : found) {
    // Looked up in the table as merged so far, not in the saved one.
    const int place = placeOfDetected(table, account.RegKey);
    if (pointsAtFilter(account)) {
      // With a place, the saved account is left alone, so its real server survives; without one,
      // no real server exists to keep.
      if (place == 0) {
        merged.leftOut.push_back(named(account) + " already points at the filter (" + account.Server + ":" +
                                 account.PortNr + ") and VORNA.INI holds no real server for it: left out");
      }
      continue;  // the file's real server stays as it is
    }
    if (place != 0) {
      // Replaced whole by the found account, keeping its number and so its local port.
      table[place] = account;
    } else if (table.NumAccount < settings::kMaxAccounts) {
      table[++table.NumAccount] = account;
    } else {
      merged.leftOut.push_back(named(account) + " is not served: the table holds 50 accounts");
    }
  }
  return merged;
}

}  // namespace vorna::accounts
