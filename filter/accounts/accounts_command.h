#pragma once
// The account rules as commands (`vorna accounts list|add|modify|delete`), for a system
// without the account window. Changes go to VORNA.INI; a running filter follows them.
#include <iosfwd>
#include <string>
#include <vector>

#include "accounts/account_window.h"

namespace vorna::accounts {

// Runs one command (the words after "accounts"); messages in the current language go
// to `errors`, listings to `out`. Returns the exit status: 0 done, 1 refused, 2 misused.
int runAccountsCommand(const std::vector<std::string>& words, AccountWindowContext context, std::ostream& out,
                       std::ostream& errors);

}  // namespace vorna::accounts
