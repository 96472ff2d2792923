#pragma once
// What automatic configuration serves when the settings file already holds accounts:
// nothing the file holds is ever lost. Accounts entered by hand keep their numbers (and
// so their local ports); the mail client's accounts take their own places again or come
// after them; and an account of the mail client that already points at the filter (a
// second run, a crash between the redirection and Detected=1, a settings file deleted
// meanwhile) keeps the real server the file holds for it, or, when the file holds none,
// is left out: "localhost" is never taken for a real server.
#include <string>
#include <vector>

#include "settings/account_table.h"

namespace vorna::accounts {

// Whether a mail client's account is pointed at the filter: server "localhost" (any
// letter case) or 127.0.0.1, and one of the filter's ports, 7501 to 7550.
bool pointsAtFilter(const settings::Account& account);

// The place of the table's account of the mail client with this RegKey, 0 when there is none.
int placeOfDetected(const settings::AccountTable& table, const std::string& regKey);

struct MergedAccounts {
  settings::AccountTable table;
  std::vector<std::string> leftOut;  // one log line per account of the mail client not taken
};

// The file's table with the mail client's accounts (in the order found) merged in: an
// account whose RegKey the file holds as a detected account is updated in its place, a
// new one is added at the end while there is room (50 accounts).
MergedAccounts mergeFoundAccounts(const settings::AccountTable& saved, const std::vector<settings::Account>& found,
                                  const std::string& mailClientKey);

}  // namespace vorna::accounts
