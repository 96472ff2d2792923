/*
 * Runs the control command's restore through MailAccounts, then turns its outcome into problem
 * lines. Unless no mail client was recognised, it also checks each account the mail client still
 * has for one that points at the filter while the file names no real server for it. Every problem
 * is logged under one routine name, and only an empty problem list lets Detected be written as 0.
 */
#include "accounts/full_restore.h"

#include "accounts/account_merge.h"
#include "settings/ini_access.h"
#include "settings/settings.h"

namespace vorna::accounts {
namespace {

constexpr const char* kRoutine = "Ripristina_Account";

// Turns the outcome into the log lines for each failed account. Done gives no lines, and
// NoMailClient gives a line only when the file held redirected accounts.
std::vector<std::string> problemsOf(const RestoreOutcome& outcome, const settings::AccountTable& fileTable) {
  using Result = RestoreOutcome::Result;
  switch (outcome.result) {
    case Result::Done:
      return {};
    case Result::NoMailClient:
      // With no mail client recognised, only accounts the file says were redirected are lost.
      if (!anyRedirected(fileTable)) return {};
      return {"No supported mail client is recognised: the accounts VORNA.INI holds were not given back"};
    case Result::OtherMailClient:
      return {"VORNA.INI holds the accounts of another mail client (" + outcome.otherMailClientKey +
              "): not given back"};
    case Result::NotWritten: {
      std::vector<std::string> problems;
      for (const auto& account : outcome.notWritten) {
        problems.push_back("Account " + account + " could not be given back its real server");
      }
      return problems;
    }
  }
  return {};
}

}  // namespace

FullRestore restoreEveryAccount(MailAccounts& mail, profile::ProfileStore& store, const settings::ProgramFolder& folder) {
  settings::AccountTable table;
  const auto outcome = mail.Ripristina_Account(table, store, folder);
  // Ripristina_Account returns before loading the table when no mail client is found, so the table
  // is loaded here for anyRedirected in problemsOf.
  if (outcome.result == RestoreOutcome::Result::NoMailClient) settings::loadAccounts(table, store, folder);
  FullRestore restore{problemsOf(outcome, table)};
  // This check is skipped without a mail client, because foundAccounts would find none and show
  // CannotConfigureAutomatically again.
  if (outcome.result != RestoreOutcome::Result::NoMailClient) {
    for (const auto& account : mail.foundAccounts().value_or(std::vector<settings::Account>{})) {
      // An account the file holds was given back by the restore, or reported when it could not be.
      if (!pointsAtFilter(account) || placeOfDetected(table, account.RegKey) != 0) continue;
      restore.problems.push_back("Account " + account.EmailA + " (" + account.RegKey +
                                 ") still points at the filter: VORNA.INI holds no real server for it");
    }
  }
  for (const auto& problem : restore.problems) mail.log(problem, kRoutine);
  // A failed write of Detected=0 is only logged, and the problems returned stay as they are.
  if (restore.everyAccountBack() &&
      !settings::writeSetting(store, folder, settings::kAccountsSection, "Detected", "0", settings::kSettingsFile)) {
    mail.log("Detected=0 could not be written to VORNA.INI", kRoutine);
  }
  return restore;
}

}  // namespace vorna::accounts
