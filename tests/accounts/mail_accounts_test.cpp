/*
 * Tests how mail client accounts are found, read, redirected to the local filter and restored.
 * recogniseMailClient picks the client from the mailto command, and accountsKeyOf gives the
 * registry key its accounts live under. MailAccounts reads POP accounts from that key into an
 * AccountTable with Rileva_Account. configureMailClient saves the real servers to VORNA.INI and
 * rewrites each account to localhost on its own filter port, and Ripristina_Account puts the saved
 * values back. All registry access goes through FakeRegistry, so tests can inspect each value and
 * count writes.
 */
#include <gtest/gtest.h>

#include "accounts/account_merge.h"
#include "accounts/mail_accounts.h"
#include "accounts/mail_client.h"
#include "fs/file_system.h"
#include "support/fake_registry.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using language::Text;

using namespace accounts;
using Root = RegistryRoot;

// msimn.exe is recognised but MSIMN.EXE in capitals is not. A command naming both msimn.exe and
// OFFICE\OUTLOOK.EXE is taken as Outlook Express, so that match wins over the Outlook one.
TEST(MailClient, RecognisedFromTheMailtoCommandInOrderAndLetterCase) {
  const std::pair<const char*, MailClient> cases[] = {
      {"\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1", MailClient::OutlookExpress},
      {"C:\\PROGRA~1\\MICROS~1\\OFFICE\\OUTLOOK.EXE -c IPM.Note /m \"%1\"", MailClient::Outlook},
      {"C:\\PROGRA~1\\MICROS~1\\OFFICE10\\OUTLOOK.EXE -c IPM.Note /m \"%1\"", MailClient::Office10Outlook},
      {"C:\\Program Files\\Microsoft Office\\Office\\OUTLOOK.EXE /m %1", MailClient::Other},
      {"C:\\Program Files\\Outlook Express\\MSIMN.EXE", MailClient::Other},
      {"msimn.exe OFFICE\\OUTLOOK.EXE", MailClient::OutlookExpress},
      {"winebrowser %1", MailClient::Other},
      {"", MailClient::Other},
  };
  for (const auto& [command, client] : cases) EXPECT_EQ(recogniseMailClient(command), client) << command;
  EXPECT_EQ(accountsKeyOf(MailClient::OutlookExpress), "Software\\Microsoft\\Internet Account Manager\\Accounts");
  EXPECT_EQ(accountsKeyOf(MailClient::Outlook), "Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts");
  // Office10Outlook has no accounts key. That is why a recognised Office 10 command still ends as
  // NoMailClient further down.
  EXPECT_EQ(accountsKeyOf(MailClient::Office10Outlook), "");
}

// The expected texts show that only the two low bytes count: a nonzero third byte leaves the
// result at 1, a one-byte value still reads, and empty data reads as 0.
TEST(MailClient, ValoreDwordReadsTheTwoLowBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\xE3\x03\x00\x00", 4), "995"}, {std::string("\x6E\x00\x00\x00", 4), "110"},
      {std::string("\x01\x00\x01\x00", 4), "1"},   {std::string("\x05", 1), "5"}, {"", "0"}};
  for (const auto& [data, text] : cases) EXPECT_EQ(dwordText(data), text);
}

TEST(MailClient, AnAccountPointsAtTheFilterOnlyWithTheFiltersOwnAddressAndPorts) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"localhost", "7501", true},  {"LOCALHOST", "7550", true},  {"127.0.0.1", "7520", true},
      {" localhost ", "7501", true}, {"localhost", "7500", false}, {"localhost", "7551", false},
      {"localhost", "110", false},  {"127.0.0.2", "7501", false}, {"pop.localhost", "7501", false},
      {"localhost", "", false},     {"localhost", "07501", true},
  };
  for (const auto& [server, port, filter] : cases) {
    settings::Account account{"00000001", "a@x", server, port, ""};
    EXPECT_EQ(pointsAtFilter(account), filter) << server << ":" << port;
  }
}

constexpr const char* kOe = "Software\\Microsoft\\Internet Account Manager\\Accounts";

// mailto and account fill the fake registry before a test acts. account replaces all values of one
// subkey under the Outlook Express accounts key.
class MailAccountsTest : public ::testing::Test {
 protected:
  void mailto(const std::string& command) {
    registry.key(Root::ClassesRoot, "mailto\\shell\\open\\command").values.push_back({"", kRegString, FakeRegistry::sz(command)});
  }
  void account(const std::string& name, std::vector<RegistryValue> values) {
    registry.key(Root::CurrentUser, std::string(kOe) + "\\" + name).values = std::move(values);
  }
  static RegistryValue sz(const std::string& name, const std::string& text) { return {name, kRegString, FakeRegistry::sz(text)}; }
  static RegistryValue dword(const std::string& name, std::uint32_t n) { return {name, kRegDword, FakeRegistry::dword(n)}; }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    return texts;
  }

  FakeRegistry registry;
  RecordingDialogs dialogs;
  // Declared after registry and dialogs, so both are already constructed when mail is built from
  // them.
  MailAccounts mail{registry, dialogs, englishTexts()};
  settings::AccountTable table;
};

// The IMAP account lacks a POP3 Server, and the subkey not named like a numbered account is passed
// over. Neither takes a table slot, so the four POP accounts fill slots 1 to 4.
TEST_F(MailAccountsTest, PopAccountsAreReadSkippingOthersAndTheirSlots) {
  mailto("\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1");
  account("00000001", {sz("Account Name", "Work"), sz("POP3 Server", "pop.work.example"), dword("POP3 Port", 995),
                       sz("SMTP Email Address", "me@work.example"), sz("POP3 User Name", "me")});
  account("00000002", {sz("IMAP Server", "imap.example"), sz("SMTP Email Address", "imap@example.org"), dword("POP3 Port", 143)});
  // There is no POP3 Port value here, and the port is read as 110.
  account("00000003", {sz("SMTP Email Address", "home@example.org"), sz("POP3 Server", "pop.home.example")});
  account("Accounts list", {sz("POP3 Server", "x"), sz("SMTP Email Address", "x@example.org")});
  // Values of unexpected form: a port stored as text, a server without its NUL, an empty value.
  account("00000004", {{"POP3 Server", kRegString, "pop.odd.example"}, sz("POP3 Port", "1100"),
                       sz("SMTP Email Address", "odd@example.org"), {"POP3 Timeout", kRegDword, ""}});
  // A 300-character value name and server check that long names and data are read whole; the
  // expected server is all 300 characters.
  account("00000005", {sz(std::string(300, 'n'), "x"), sz("POP3 Server", std::string(300, 's')),
                       sz("SMTP Email Address", "l@example.org")});

  ASSERT_TRUE(mail.Rileva_Account(table));
  EXPECT_EQ(mail.accountsKey(), kOe);
  ASSERT_EQ(table.NumAccount, 4);
  const std::array<std::array<std::string, 4>, 4> expected{{
      {"00000001", "me@work.example", "pop.work.example", "995"},
      {"00000003", "home@example.org", "pop.home.example", "110"},
      {"00000004", "odd@example.org", "pop.odd.example", "1100"},
      {"00000005", "l@example.org", std::string(300, 's'), "110"},
  }};
  for (int n = 1; n <= 4; ++n) {
    const auto& e = table[n];
    EXPECT_EQ((std::array<std::string, 4>{e.RegKey, e.EmailA, e.Server, e.PortNr}), expected[static_cast<std::size_t>(n - 1)]);
  }
  EXPECT_EQ(table[5].RegKey, "") << "the skipped IMAP account leaves nothing behind";
  EXPECT_TRUE(dialogs.shown.empty());
}

// The same hand-entered account survives three failures: no mailto command, an Office path that is
// not recognised, and Office 10 with its empty accounts key. Each failure shows one information
// box and writes nothing to the registry.
TEST_F(MailAccountsTest, UnrecognisedClientLeavesTheTableAndShows31Once) {
  table[++table.NumAccount] = {"00000000", "hand@example.org", "pop.example.org", "110", ""};
  TempFolder folder;
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  for (const char* command : {"", "C:\\Office\\OUTLOOK.EXE", "C:\\x\\OFFICE10\\OUTLOOK.EXE"}) {
    SCOPED_TRACE(command);
    FakeRegistry fresh;
    if (*command) fresh.key(Root::ClassesRoot, "mailto\\shell\\open\\command").values.push_back({"", kRegString, FakeRegistry::sz(command)});
    RecordingDialogs boxes;
    MailAccounts other{fresh, boxes, englishTexts()};
    EXPECT_EQ(configureMailClient(other, table, *store, folder.programFolder()), AutoConfigResult::NoMailClient);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, english(Text::CannotConfigureAutomatically));
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::Information);
    EXPECT_EQ(table.NumAccount, 1);
    EXPECT_EQ(fresh.writes, 0);
  }
}

// A recognised client with no accounts key still returns true. The table is emptied, and the
// failure is reported through a dialog.
TEST_F(MailAccountsTest, MissingAccountsKeyGives28AndAnEmptyTable) {
  mailto("msimn.exe");
  table[++table.NumAccount] = {"00000001", "a@example.org", "pop.example.org", "110", ""};
  EXPECT_TRUE(mail.Rileva_Account(table));
  EXPECT_EQ(table.NumAccount, 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{english(Text::RegistryOpenFailed)});
}

// Redirection sets localhost, port 7500 plus the slot, and a timeout of 300. VORNA.INI keeps each
// original server and port under two-digit numbered keys, with CRLF endings and no Detected line.
TEST_F(MailAccountsTest, RedirectAndRestoreWriteTheThreeValues) {
  mailto("msimn.exe");
  for (const char* name : {"00000001", "00000002", "00000003"}) {
    // name[7] is the last digit of the key name, so account 00000002 gets pop2.example.
    account(name, {sz("POP3 Server", std::string("pop") + name[7] + ".example"), dword("POP3 Port", 110),
                   sz("SMTP Email Address", "a@example.org"), dword("POP3 Timeout", 45)});
  }
  TempFolder folder;
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  ASSERT_EQ(configureMailClient(mail, table, *store, folder.programFolder()), AutoConfigResult::Done);
  for (int n = 1; n <= 3; ++n) {
    const auto path = std::string(kOe) + "\\0000000" + std::to_string(n);
    EXPECT_EQ(registry.value(Root::CurrentUser, path, "POP3 Server")->data, FakeRegistry::sz("localhost"));
    EXPECT_EQ(registry.value(Root::CurrentUser, path, "POP3 Port")->data, FakeRegistry::dword(7500 + n));
    EXPECT_EQ(registry.value(Root::CurrentUser, path, "POP3 Timeout")->data, FakeRegistry::dword(300));
  }
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[Accounts]\r\nMailClientKey=Software\\Microsoft\\Internet Account Manager\\Accounts\r\n"
            "RegKey01=00000001\r\nServer01=pop1.example\r\nPortNr01=110\r\nEmailA01=a@example.org\r\n"
            "RegKey02=00000002\r\nServer02=pop2.example\r\nPortNr02=110\r\nEmailA02=a@example.org\r\n"
            "RegKey03=00000003\r\nServer03=pop3.example\r\nPortNr03=110\r\nEmailA03=a@example.org\r\n");

  // Restoring into an empty table reads the three accounts back from VORNA.INI and rewrites each
  // registry key.
  settings::AccountTable restored;
  EXPECT_EQ(mail.Ripristina_Account(restored, *store, folder.programFolder()).result, RestoreOutcome::Result::Done);
  EXPECT_EQ(restored.NumAccount, 3);
  for (int n = 1; n <= 3; ++n) {
    const auto path = std::string(kOe) + "\\0000000" + std::to_string(n);
    EXPECT_EQ(registry.value(Root::CurrentUser, path, "POP3 Server")->data, FakeRegistry::sz("pop" + std::to_string(n) + ".example"));
    EXPECT_EQ(registry.value(Root::CurrentUser, path, "POP3 Port")->data, FakeRegistry::dword(110));
    EXPECT_EQ(registry.value(Root::CurrentUser, path, "POP3 Timeout")->data, FakeRegistry::dword(60));
  }
  settings::AccountTable again;
  // Reading the registry again gives the restored server, not localhost.
  ASSERT_TRUE(mail.Rileva_Account(again));
  EXPECT_EQ(again[2].Server, "pop2.example") << "a restored server reads back unchanged";
  EXPECT_TRUE(dialogs.shown.empty());
}

// POP3 Secure Connection 1 makes the account Tls both in the table and in VORNA.INI. Redirection
// sets the value to 0, so the client speaks plain POP3 to the filter, and restore sets it back to
// 1. An account with the value 0 is recorded as None.
TEST_F(MailAccountsTest, ASecureAccountIsServedOverTlsAndTheMailClientTalksPlainToTheFilter) {
  mailto("msimn.exe");
  const auto secure = std::string(kOe) + "\\00000001";
  const auto plain = std::string(kOe) + "\\00000002";
  account("00000001", {sz("POP3 Server", "pop.secure.example"), dword("POP3 Port", 995),
                       sz("SMTP Email Address", "s@example.org"), dword("POP3 Secure Connection", 1)});
  account("00000002", {sz("POP3 Server", "pop.plain.example"), sz("SMTP Email Address", "p@example.org"),
                       dword("POP3 Secure Connection", 0)});
  TempFolder folder;
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  ASSERT_EQ(configureMailClient(mail, table, *store, folder.programFolder()), AutoConfigResult::Done);
  EXPECT_EQ(table[1].security, settings::Security::Tls);
  EXPECT_EQ(table[2].security, settings::Security::None) << "the mail client's own choice, never auto";
  EXPECT_NE(folder.read("VORNA.INI").find("EmailA01=s@example.org\r\nSecurity01=tls\r\n"), std::string::npos);
  EXPECT_EQ(registry.value(Root::CurrentUser, secure, "POP3 Secure Connection")->data, FakeRegistry::dword(0));
  settings::AccountTable restored;
  mail.Ripristina_Account(restored, *store, folder.programFolder());
  EXPECT_EQ(registry.value(Root::CurrentUser, secure, "POP3 Secure Connection")->data, FakeRegistry::dword(1));
  EXPECT_EQ(registry.value(Root::CurrentUser, plain, "POP3 Secure Connection")->data, FakeRegistry::dword(0))
      << "a plain account's value is left as it was";
}

TEST_F(MailAccountsTest, HandEnteredAccountHasNoKeyAndIsNotWritten) {
  mailto("msimn.exe");
  // Creates the accounts key with no account subkeys. The only account is then the hand-entered
  // one, whose RegKey 00000000 leads to no write and no dialog.
  registry.key(Root::CurrentUser, kOe);
  settings::AccountTable hand;
  hand[++hand.NumAccount] = {"00000000", "hand@example.org", "pop.example.org", "110", ""};
  mail.Reindirizza_Account(hand);
  EXPECT_EQ(registry.writes, 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

// 52 keys, named 00000011 to 00000062, are created. Only 50 are taken, and the 50th is 00000060
// (10 plus 50). Fifty slots match the filter ports 7501 to 7550 that pointsAtFilter accepts.
TEST_F(MailAccountsTest, AtMostFiftyAccountsAreTaken) {
  mailto("msimn.exe");
  for (int n = 1; n <= 52; ++n) {
    account("000000" + std::to_string(10 + n), {sz("POP3 Server", "pop.example"), sz("SMTP Email Address", "a@example.org")});
  }
  ASSERT_TRUE(mail.Rileva_Account(table));
  EXPECT_EQ(table.NumAccount, 50);
  EXPECT_EQ(table[50].RegKey, "00000060");
}

}  // namespace
}  // namespace vorna::testing
