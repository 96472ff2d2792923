#pragma once
// Every account of the mail client given back its real server before the filter is
// removed (VORNA.exe /restore, which the uninstaller runs): the restore the control
// command makes, then a look at the mail client's accounts, because only the registry
// shows whether any still points at the filter (a settings file that lost its real
// servers restores nothing, and so reports no failure of its own).
#include <string>
#include <vector>

#include "accounts/mail_accounts.h"

namespace vorna::accounts {

struct FullRestore {
  std::vector<std::string> problems;  // what is not back, one VORNA.LOG line each
  bool everyAccountBack() const { return problems.empty(); }
};

// Restores from the settings file and checks the mail client. Each problem is written to
// the log through `mail`. When every account is back, Detected becomes 0 in the file:
// the accounts no longer point at the filter, and a later start offers to redirect them
// again. The real servers stay in the file.
FullRestore restoreEveryAccount(MailAccounts& mail, profile::ProfileStore& store, const settings::ProgramFolder& folder);

}  // namespace vorna::accounts
