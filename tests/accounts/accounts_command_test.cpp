/*
 * Drives `vorna accounts` commands through runAccountsCommand against a temporary program folder,
 * then checks the security each account ends with and what list prints. Each call reloads the
 * account table from the folder through the platform profile store. State therefore passes from
 * one command to the next only through what each command saves there.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "accounts/accounts_command.h"
#include "fs/file_system.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using language::Text;

using settings::Security;

// `vorna accounts ...` over a program folder: the security each command leaves.
class AccountsCommand : public ::testing::Test {
 protected:
  // Reloads the table before every command, so each command starts from what the previous one
  // saved. Captures standard output into listed and returns the exit status.
  int run(std::vector<std::string> words) {
    settings::Settings settings;
    settings.Language = language::Language::English;
    settings::loadAccounts(table, *store, folder.programFolder());
    std::ostringstream out, errors;
    const int status = accounts::runAccountsCommand(
        words, {settings, table, *store, folder.programFolder(), dialogs, englishTexts()},
        out, errors);
    listed = out.str();
    return status;
  }
  // Reads the account back from the folder rather than using table as the command left it, so the
  // check sees what was actually saved; accounts are numbered from 1.
  Security securityOf(int n) {
    settings::loadAccounts(table, *store, folder.programFolder());
    return table[n].security;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
  settings::AccountTable table;
  RecordingDialogs dialogs;
  std::string listed;
};

TEST_F(AccountsCommand, AddedAccountsAreAutomaticUnlessToldAndModifiedOnesKeepTheirs) {
  struct Step {
    std::vector<std::string> words;
    int account;
    Security security;
  };
  // Add gives Auto unless a flag says otherwise. Modify without a flag keeps the saved security,
  // as the fourth step shows by leaving account 2 at None.
  const Step steps[] = {
      {{"add", "a@x", "pop.x", "110"}, 1, Security::Auto},
      {{"add", "b@x", "pop.x", "110", "--none"}, 2, Security::None},
      {{"add", "c@x", "pop.x", "995", "--tls"}, 3, Security::Tls},
      {{"modify", "2", "b@x", "pop2.x", "110"}, 2, Security::None},
      {{"modify", "1", "a@x", "pop.x", "110", "--starttls"}, 1, Security::StartTls},
      {{"modify", "3", "c@x", "pop.x", "110", "--auto"}, 3, Security::Auto},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.words[0] + " " + step.words[1]);
    ASSERT_EQ(run(step.words), 0);
    EXPECT_EQ(securityOf(step.account), step.security);
  }
  ASSERT_EQ(run({"list"}), 0);
  // Columns are number, address, server, port, the filter port (7500 plus the number), then the
  // security word. Account 2, at None, prints no security column at all.
  EXPECT_EQ(listed, "1\ta@x\tpop.x\t110\t7501\tstarttls\n2\tb@x\tpop2.x\t110\t7502\n3\tc@x\tpop.x\t110\t7503\tauto\n");
  EXPECT_EQ(run({"add", "d@x", "pop.x", "110", "--ssl"}), 2) << "an unknown security is no option";
}

TEST_F(AccountsCommand, ServerThatIsTheFilterItselfIsRefused) {
  // A server of localhost on a filter port is refused with status 1, one dialog and no account
  // saved; an unknown option gets status 2 instead.
  EXPECT_EQ(run({"add", "a@x", "localhost", "7501"}), 1);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, english(Text::ServerIsFilter));
  EXPECT_EQ(table.NumAccount, 0);
}

}  // namespace
}  // namespace vorna::testing
