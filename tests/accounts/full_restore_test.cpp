/*
 * Checks restoreEveryAccount, which gives mail client accounts back the real servers VORNA.INI
 * saved for them. Each case builds a fresh fake registry whose one account still points at
 * localhost:7501. It may register a mailto command, writes the case's VORNA.INI and runs the
 * restore through MailAccounts, whose logger collects each problem description. A restore that
 * succeeds turns Detected=1 into Detected=0 and keeps the rest of the file; one that fails logs
 * exactly the case's problem and leaves the file untouched.
 */
#include <gtest/gtest.h>

#include "accounts/full_restore.h"
#include "fs/file_system.h"
#include "support/english_texts.h"
#include "support/fake_registry.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using namespace accounts;
using Root = RegistryRoot;

constexpr const char* kAccount = "Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001";
// A mailto command recognised as Outlook Express, whose accounts key is the parent of kAccount.
constexpr const char* kOeMailto = "\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1";
// Saved servers for that same key: RegKey01 names the account, while Server01, PortNr01 and
// EmailA01 hold what it had before redirection.
const std::string kRealServers =
    "[Accounts]\r\nDetected=1\r\nMailClientKey=Software\\Microsoft\\Internet Account Manager\\Accounts\r\n"
    "RegKey01=00000001\r\nServer01=pop.example.org\r\nPortNr01=995\r\nEmailA01=me@example.org\r\n";

TEST(FullRestore, EveryAccountBackOnlyWhenTheMailClientNoLongerPointsAtTheFilter) {
  struct Case {
    const char* name;
    const char* mailto;  // empty: no mail client handles mailto
    std::string ini;
    bool readOnly;
    bool back;
    const char* problem;  // in the one log line, when not back
  };
  const Case cases[] = {
      {"real servers in the file", kOeMailto, kRealServers, false, true, ""},
      {"a file without the real servers", kOeMailto, "[VORNA]\r\nLanguage=2\r\n", false, false,
       "Account me@example.org (00000001) still points at the filter: VORNA.INI holds no real server for it"},
      {"the mail client refuses the write", kOeMailto, kRealServers, true, false,
       "Account me@example.org (00000001) could not be given back its real server"},
      {"the file's accounts came from another mail client",
       kOeMailto, "[Accounts]\r\nDetected=1\r\nMailClientKey=Software\\Other\\Accounts\r\nRegKey01=00000001\r\n"
       "Server01=pop.example.org\r\nPortNr01=995\r\nEmailA01=me@example.org\r\n", false, false,
       "VORNA.INI holds the accounts of another mail client (Software\\Other\\Accounts): not given back"},
      {"no mail client, the file holds redirected accounts", "", kRealServers, false, false,
       "No supported mail client is recognised: the accounts VORNA.INI holds were not given back"},
      {"no mail client, only an account typed in by hand", "",
       "[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\nServer01=pop.example.org\r\nPortNr01=110\r\n"
       "EmailA01=me@example.org\r\n", false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRegistry registry;
    if (*c.mailto) {
      registry.key(Root::ClassesRoot, "mailto\\shell\\open\\command").values.push_back({"", kRegString, FakeRegistry::sz(c.mailto)});
    }
    registry.key(Root::CurrentUser, kAccount).values = {
        {"POP3 Server", kRegString, FakeRegistry::sz("localhost")},
        {"POP3 Port", kRegDword, FakeRegistry::dword(7501)},
        {"SMTP Email Address", kRegString, FakeRegistry::sz("me@example.org")}};
    // Listing the key as read-only makes the fake refuse the write, which produces the
    // could-not-be-given-back case.
    if (c.readOnly) registry.readOnly.push_back(kAccount);
    TempFolder folder;
    folder.write("VORNA.INI", c.ini);
    fs::StdFileSystem files;
    const auto store = profile::makePlatformProfileStore(files);
    std::vector<std::string> logged;
    NoDialogs nobody;
    // Only the description is kept. The test then requires the log to equal restore.problems, so
    // the reported problems and the logged lines are the same list.
    MailAccounts mail(registry, nobody, englishTexts(),
                      [&logged](const settings::ErrorInfo& line, const std::string&) { logged.push_back(line.description); });

    const auto restore = restoreEveryAccount(mail, *store, folder.programFolder());

    EXPECT_EQ(restore.everyAccountBack(), c.back);
    EXPECT_EQ(logged, restore.problems);
    if (c.back) {
      auto expected = c.ini;
      // Detected=1 is ten characters long and becomes Detected=0. Every successful case's file
      // contains it, so find always succeeds here.
      expected.replace(expected.find("Detected=1"), 10, "Detected=0");
      EXPECT_EQ(folder.read("VORNA.INI"), expected) << "the real servers stay, for a later install";
      // Without a mailto command there is no mail client key to rewrite, so only the file is
      // checked.
      if (*c.mailto) {
        EXPECT_EQ(registry.value(Root::CurrentUser, kAccount, "POP3 Server")->data, FakeRegistry::sz("pop.example.org"));
      }
    } else {
      EXPECT_EQ(logged, std::vector<std::string>{c.problem});
      EXPECT_EQ(folder.read("VORNA.INI"), c.ini) << "the file is left as it was";
    }
  }
}

}  // namespace
}  // namespace vorna::testing
